#include <windows.h>
// After windows.h:
#include <dpapi.h>

#include <cstring>
#include <memory>

#include "platform/backends.h"

namespace qelv {

namespace {

// Every blob of the system's data protection begins with its version 1 and the provider's id:
// on Windows the GUID df9d8cd0-1501-11d1-8c7a-00c04fc297eb, under Wine the text "Wine Crypt32 ok".
constexpr std::size_t kHeaderSize = 20;
constexpr unsigned char kVersion[] = {0x01, 0x00, 0x00, 0x00};
constexpr unsigned char kWindowsProvider[] = {0xD0, 0x8C, 0x9D, 0xDF, 0x01, 0x15, 0xD1, 0x11,
                                              0x8C, 0x7A, 0x00, 0xC0, 0x4F, 0xC2, 0x97, 0xEB};
constexpr unsigned char kWineProvider[] = {'W', 'i', 'n', 'e', ' ', 'C', 'r', 'y',
                                           'p', 't', '3', '2', ' ', 'o', 'k', 0x00};

struct LocalFreer {
    void operator()(BYTE* bytes) const { ::LocalFree(bytes); }
};
using LocalBytes = std::unique_ptr<BYTE, LocalFreer>;

DATA_BLOB BlobOf(std::string_view bytes) {
    DATA_BLOB blob{};
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

// The current user's data protection, no extra entropy: the form earlier Windows builds wrote.
class DpapiPasswordStore final : public PasswordStore {
public:
    std::string Protect(std::string_view password) override {
        DATA_BLOB in = BlobOf(password);
        DATA_BLOB out{};
        if (!::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                                &out)) {
            throw PasswordStoreError(PasswordKeyProblem::ProtectionRefused);
        }
        const LocalBytes owned(out.pbData);
        return std::string(reinterpret_cast<const char*>(out.pbData), out.cbData);
    }

    std::string Recover(std::string_view stored) override {
        if (!IsProtected(stored)) return std::string(stored);
        DATA_BLOB in = BlobOf(stored);
        DATA_BLOB out{};
        // Another user's blob, or a damaged one: no password.
        if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr,
                                  CRYPTPROTECT_UI_FORBIDDEN, &out))
            return {};
        const LocalBytes owned(out.pbData);
        std::string password(reinterpret_cast<const char*>(out.pbData), out.cbData);
        ::SecureZeroMemory(out.pbData, out.cbData);
        return password;
    }

    bool IsProtected(std::string_view stored) const override {
        if (stored.size() <= kHeaderSize ||
            std::memcmp(stored.data(), kVersion, sizeof kVersion) != 0)
            return false;
        const char* provider = stored.data() + sizeof kVersion;
        return std::memcmp(provider, kWindowsProvider, sizeof kWindowsProvider) == 0 ||
               std::memcmp(provider, kWineProvider, sizeof kWineProvider) == 0;
    }
};

}  // namespace

std::unique_ptr<PasswordStore> CreatePasswordStore() {
    return std::make_unique<DpapiPasswordStore>();
}

// The system keeps the keys; there is no folder of our own.
std::unique_ptr<PasswordStore> CreatePasswordStore(const std::filesystem::path&) {
    return std::make_unique<DpapiPasswordStore>();
}

}  // namespace qelv
