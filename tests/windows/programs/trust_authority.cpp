// Puts the tests' throw-away authority (a PEM file) into the current user's root store, or takes it
// out again: WinINet trusts only the system's stores. For the Wine prefix of a test run; on a real
// Windows the system asks the user first.
//   qelv_trust_authority add|remove FILE
#include <windows.h>
// After windows.h:
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qelv_trust_authority add|remove FILE\n");
        return 2;
    }
    const std::string action = argv[1];
    std::ifstream file(argv[2], std::ios::binary);
    const std::string pem{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    DWORD size = 0;
    if (pem.empty() ||
        !::CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()),
                                CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
        std::fprintf(stderr, "no certificate in %s\n", argv[2]);
        return 1;
    }
    std::string der(size, '\0');
    ::CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                           reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
    PCCERT_CONTEXT authority = ::CertCreateCertificateContext(
        X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), size);
    HCERTSTORE root =
        ::CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, "Root");
    if (authority == nullptr || root == nullptr) {
        std::fprintf(stderr, "cannot open the certificate or the store: %lu\n", ::GetLastError());
        return 1;
    }
    bool ok = false;
    if (action == "add") {
        ok = ::CertAddCertificateContextToStore(root, authority, CERT_STORE_ADD_REPLACE_EXISTING,
                                                nullptr);
    } else if (action == "remove") {
        PCCERT_CONTEXT stored = ::CertFindCertificateInStore(
            root, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, authority, nullptr);
        ok = stored == nullptr || ::CertDeleteCertificateFromStore(stored);
    }
    if (!ok) std::fprintf(stderr, "%s failed: %lu\n", action.c_str(), ::GetLastError());
    ::CertFreeCertificateContext(authority);
    ::CertCloseStore(root, 0);
    return ok ? 0 : 1;
}
