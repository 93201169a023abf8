#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/ports/password_store.h"

namespace qelv::test {

// Stands in for the platform's protection: "SEALED:" + password. A refusing store throws as a
// store whose key cannot be used does.
class FakePasswordStore final : public PasswordStore {
public:
    bool refuse = false;

    std::string Protect(std::string_view password) override {
        if (refuse) throw std::runtime_error("no key");
        return "SEALED:" + std::string(password);
    }
    std::string Recover(std::string_view stored) override {
        if (refuse) throw std::runtime_error("key refused");
        if (IsProtected(stored)) return std::string(stored.substr(7));
        return std::string(stored);
    }
    bool IsProtected(std::string_view stored) const override {
        return stored.substr(0, 7) == "SEALED:";
    }
};

}  // namespace qelv::test
