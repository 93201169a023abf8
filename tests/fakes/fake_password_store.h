#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/ports/password_store.h"

namespace qelv::test {

// Stands in for the platform's protection: "SEALED:" + password. A refusing store throws as a
// store whose key cannot be used does.
class FakePasswordStore : public PasswordStore {
public:
    bool refuse = false;

    std::string Protect(std::string_view password) override {
        if (refuse) throw std::runtime_error("no key");
        return std::string(kMark) + std::string(password);
    }
    std::string Recover(std::string_view stored) override {
        if (refuse) throw std::runtime_error("key refused");
        if (IsProtected(stored)) return std::string(stored.substr(kMark.size()));
        return std::string(stored);
    }
    bool IsProtected(std::string_view stored) const override {
        return stored.substr(0, kMark.size()) == kMark;
    }

private:
    static constexpr std::string_view kMark = "SEALED:";
};

}  // namespace qelv::test
