#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qelv {

// Why the per-user key cannot be used.
enum class PasswordKeyProblem {
    NoFolder,           // no folder for the key is known
    LibraryNotStarted,  // the encryption library cannot be started
    FolderUnreadable,
    FolderNotPrivate,  // not the user's own private folder
    FolderNotMade,
    KeyUnreadable,
    KeyNotPrivate,  // not the user's own private file
    KeyDamaged,
    KeyNotMade,
    ProtectionRefused,  // the system's own data protection refused
};

// The per-user key cannot be used (refused, unreadable or not creatable). The window words the
// problem itself; path() is the folder or key file as the file system names it (empty when none
// is concerned), and what() an English text for logs.
class PasswordStoreError : public std::runtime_error {
public:
    explicit PasswordStoreError(PasswordKeyProblem problem, std::filesystem::path path = {});

    PasswordKeyProblem problem() const { return m_problem; }
    const std::filesystem::path& path() const { return m_path; }

private:
    PasswordKeyProblem m_problem;
    std::filesystem::path m_path;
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

}  // namespace qelv
