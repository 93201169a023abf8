#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qelv {

// The per-user key cannot be used (refused, unreadable or not creatable).
class PasswordStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Protects the remembered password so that only the same user on the same machine recovers it.
class PasswordStore {
public:
    virtual ~PasswordStore() = default;

    // A blob of the password's bytes; creates the user's key on first use.
    // Throws PasswordStoreError when the key cannot be used.
    virtual std::string Protect(std::string_view password) = 0;

    // The password from the decoded bytes of a stored value: our blob that opens gives the
    // password, our blob that does not open gives empty, any other bytes are the password itself.
    // Throws PasswordStoreError when the key exists but is refused.
    virtual std::string Recover(std::string_view stored) = 0;

    // True when the bytes have the form of our blob, whether or not they open.
    virtual bool IsProtected(std::string_view stored) const = 0;
};

// The key lives in the user's data folder for this program.
std::unique_ptr<PasswordStore> CreatePasswordStore();
// The key lives in `keyFolder` (made with mode 0700 when missing).
std::unique_ptr<PasswordStore> CreatePasswordStore(const std::filesystem::path& keyFolder);

}  // namespace qelv
