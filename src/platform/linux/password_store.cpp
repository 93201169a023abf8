/*
 * Seals passwords with XChaCha20-Poly1305 under a random key that lives in its own file in a
 * private folder. A blob is the header, the nonce, then the ciphertext with its tag. Protect
 * creates the folder and key on first use, while Recover only loads them. A missing key or a blob
 * that fails authentication gives an empty password, but a key or folder in a bad state throws
 * PasswordStoreError.
 */
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/backends.h"
#include "platform/folders.h"
#include "platform/linux/unique_fd.h"

namespace qelv {

namespace {

constexpr std::string_view kHeader{"QPW\x01", 4};  // magic and format version
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr const char* kKeyFileName = "password.key";

static_assert(kKeyBytes == 32);

// Wipes the key when it goes out of scope.
class Key {
public:
    Key() = default;
    // Copying is barred so that no second set of key bytes is left behind by a copy; callers pass
    // a Key to be filled by reference instead.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
    std::array<unsigned char, kKeyBytes> bytes{};
};

void InitSodium() {
    // sodium_init() returns 1 when the library was already started, so only a negative result is a
    // failure. The static keeps that result, and after a failed start each later call throws too.
    static const int result = sodium_init();
    if (result < 0) throw PasswordStoreError(PasswordKeyProblem::LibraryNotStarted);
}

// Binds a blob to the user it was made for.
std::string AssociatedData() { return std::string(kHeader) + "uid=" + std::to_string(::geteuid()); }

// The owner must be the effective user, and group and others may have no permission bit: 0600 and
// 0700 pass, 0640 does not, since 0640 & 077 is 040.
bool Private(const struct stat& info) {
    return info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

class LinuxPasswordStore final : public PasswordStore {
public:
    explicit LinuxPasswordStore(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    std::string Protect(std::string_view password) override {
        InitSodium();
        Key key;
        LoadOrCreateKey(key);
        // Sized exactly once, up front: an 8-byte password takes 4 + 24 + 8 + 16 = 52 bytes.
        std::string blob(kHeader.size() + kNonceBytes + password.size() + kTagBytes, '\0');
        auto* out = reinterpret_cast<unsigned char*>(blob.data());
        std::memcpy(out, kHeader.data(), kHeader.size());
        unsigned char* nonce = out + kHeader.size();
        // A new nonce for each call, since reusing one under the same key would expose relations
        // between passwords. Protecting the same password twice therefore gives different blobs.
        randombytes_buf(nonce, kNonceBytes);
        const std::string ad = AssociatedData();
        unsigned long long written = 0;
        // Writes the ciphertext directly behind the nonce and the tag behind that, which fills the
        // blob to its end. The uid text is authenticated but not stored, so Recover has to build
        // the same text again.
        crypto_aead_xchacha20poly1305_ietf_encrypt(
            nonce + kNonceBytes, &written, reinterpret_cast<const unsigned char*>(password.data()),
            password.size(), reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), nullptr,
            nonce, key.bytes.data());
        return blob;
    }

    std::string Recover(std::string_view stored) override {
        // Text without the header, or too short to hold nonce and tag, is handed back unchanged.
        if (!IsProtected(stored)) return std::string(stored);
        InitSodium();
        Key key;
        // No key is created here, because a new one could not open an existing blob.
        if (!LoadKey(key)) return {};
        const auto* in = reinterpret_cast<const unsigned char*>(stored.data());
        const unsigned char* nonce = in + kHeader.size();
        // IsProtected has ensured at least 44 bytes, so neither subtraction can wrap. A 52-byte
        // blob leaves 24 sealed bytes and an 8-byte password.
        const std::size_t sealed = stored.size() - kHeader.size() - kNonceBytes;
        std::string password(sealed - kTagBytes, '\0');
        const std::string ad = AssociatedData();
        unsigned long long length = 0;
        // A non-zero result means the tag does not match: the blob was altered, or it was made
        // with another key or under another uid.
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(
                reinterpret_cast<unsigned char*>(password.data()), &length, nullptr,
                nonce + kNonceBytes, sealed, reinterpret_cast<const unsigned char*>(ad.data()),
                ad.size(), nonce, key.bytes.data()) != 0) {
            return {};
        }
        password.resize(static_cast<std::size_t>(length));
        return password;
    }

    bool IsProtected(std::string_view stored) const override {
        return stored.size() >= kHeader.size() + kNonceBytes + kTagBytes &&
               stored.substr(0, kHeader.size()) == kHeader;
    }

private:
    std::filesystem::path KeyPath() const { return m_folder / kKeyFileName; }

    [[noreturn]] static void Refuse(PasswordKeyProblem problem, std::filesystem::path path = {}) {
        throw PasswordStoreError(problem, std::move(path));
    }

    // False when the folder does not exist yet.
    bool CheckFolder() const {
        if (m_folder.empty()) Refuse(PasswordKeyProblem::NoFolder);
        struct stat info {};
        if (::stat(m_folder.c_str(), &info) != 0) {
            // Only a missing folder counts as "not yet"; other errors must not lead to a new key
            // being made.
            if (errno == ENOENT) return false;
            Refuse(PasswordKeyProblem::FolderUnreadable, m_folder);
        }
        if (!S_ISDIR(info.st_mode) || !Private(info)) {
            Refuse(PasswordKeyProblem::FolderNotPrivate, m_folder);
        }
        return true;
    }

    // False when there is no key yet.
    bool LoadKey(Key& key) const {
        if (!CheckFolder()) return false;
        // O_NOFOLLOW makes a symbolic link in place of the key file fail to open, and it is then
        // refused as unreadable.
        const UniqueFd file(::open(KeyPath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (file.get() < 0) {
            if (errno == ENOENT) return false;
            Refuse(PasswordKeyProblem::KeyUnreadable, KeyPath());
        }
        struct stat info {};
        // Checks the open descriptor rather than the path, so the file examined is the very one
        // that is read below.
        if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || !Private(info)) {
            Refuse(PasswordKeyProblem::KeyNotPrivate, KeyPath());
        }
        if (info.st_size != static_cast<off_t>(kKeyBytes) ||
            ::read(file.get(), key.bytes.data(), kKeyBytes) != static_cast<ssize_t>(kKeyBytes)) {
            Refuse(PasswordKeyProblem::KeyDamaged, KeyPath());
        }
        return true;
    }

    void LoadOrCreateKey(Key& key) const {
        if (LoadKey(key)) return;
        // LoadKey returns false for a missing folder as well as a missing key, so the folder is
        // checked again to tell the two apart.
        if (!CheckFolder()) {
            std::error_code error;
            // An error here is left to mkdir(), which then fails and reports it. EEXIST is
            // accepted because another client may have just made the folder; CheckFolder still
            // verifies its owner and mode.
            std::filesystem::create_directories(m_folder.parent_path(), error);
            if (::mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST) {
                Refuse(PasswordKeyProblem::FolderNotMade, m_folder);
            }
            CheckFolder();
        }
        // Made under a temporary name and linked into place, so that two clients starting at
        // once agree on one key.
        std::string temp = (m_folder / ".password.key.XXXXXX").string();
        // mkstemp() overwrites the X's in `temp`, which from here on holds the real name.
        const UniqueFd file(::mkstemp(temp.data()));
        if (file.get() < 0) Refuse(PasswordKeyProblem::KeyNotMade, m_folder);
        Key fresh;
        randombytes_buf(fresh.bytes.data(), fresh.bytes.size());
        const bool written =
            ::fchmod(file.get(), 0600) == 0 &&
            WriteAll(file.get(), std::string_view(reinterpret_cast<const char*>(fresh.bytes.data()),
                                                  kKeyBytes)) &&
            ::fsync(file.get()) == 0;
        // link() fails with EEXIST where rename() would replace a key that another client already
        // uses. errno is saved at once because unlink() may change it.
        const bool linked = written && ::link(temp.c_str(), KeyPath().c_str()) == 0;
        const int linkError = errno;
        ::unlink(temp.c_str());
        if (!linked && !(written && linkError == EEXIST)) {
            Refuse(PasswordKeyProblem::KeyNotMade, m_folder);
        }
        // Reads the key back from its final name instead of using `fresh`: when another client
        // linked first, its key is the valid one.
        if (!LoadKey(key)) Refuse(PasswordKeyProblem::KeyUnreadable, KeyPath());
    }

    std::filesystem::path m_folder;
};

}  // namespace

std::unique_ptr<PasswordStore> CreatePasswordStore() {
    return CreatePasswordStore(UserDataFolder());
}

std::unique_ptr<PasswordStore> CreatePasswordStore(const std::filesystem::path& keyFolder) {
    return std::make_unique<LinuxPasswordStore>(keyFolder);
}

}  // namespace qelv
