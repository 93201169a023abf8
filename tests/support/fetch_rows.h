#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "core/ports/http_client.h"

namespace qelv::test {

// Cases that each backend's fetch tests hold it to against the reference service, so that both
// answer them alike.

// A redirect chain that reaches the service speaking TLS, which redirects once more: to a page of
// its own over https, or back to http with the request it got, password and all.
struct RedirectRow {
    const char* name;
    bool startOverHttp = false;  // the first request goes to the plain service, which redirects
    bool backToHttp = false;     // the service speaking TLS redirects to http
};

inline void PrintTo(const RedirectRow& row, std::ostream* os) { *os << row.name; }

inline const RedirectRow kRedirectRows[] = {
    {.name = "HttpsToHttps"},
    {.name = "HttpsToHttpIsRefused", .backToHttp = true},
    {.name = "HttpToHttpsToHttps", .startOverHttp = true},
    {.name = "HttpToHttpsToHttpIsRefused", .startOverHttp = true, .backToHttp = true},
};

// Where user information may come from: the address fetched, or a redirect's Location.
struct CredentialRow {
    const char* name;
    bool inRedirect = false;
};

inline void PrintTo(const CredentialRow& row, std::ostream* os) { *os << row.name; }

inline const CredentialRow kCredentialRows[] = {
    {.name = "InTheAddress"},
    {.name = "InARedirect", .inRedirect = true},
};

// A body of `size` bytes from the service's "bytes" fault (byte i is (i + 1) % 256, so byte 255 is
// the first NUL), fetched under a rule; the login's GET where `login` is set.
struct BodyRuleRow {
    const char* name;
    std::size_t size;
    BodyRule rule{};
    bool login = false;
    std::size_t kept;  // the first `kept` bytes arrive
    bool cut;
};

inline void PrintTo(const BodyRuleRow& row, std::ostream* os) { *os << row.name; }

inline const BodyRuleRow kBodyRuleRows[] = {
    {.name = "WholeWithItsNulBytes",
     .size = 200000,
     .rule = {.maxBytes = 300000, .cutAtNul = false},
     .kept = 200000,
     .cut = false},
    {.name = "StopsAtTheMaximum",
     .size = 200000,
     .rule = {.maxBytes = 100000, .cutAtNul = false},
     .kept = 100000,
     .cut = true},
    {.name = "ExactlyTheMaximumReachesIt",
     .size = 100000,
     .rule = {.maxBytes = 100000, .cutAtNul = false},
     .kept = 100000,
     .cut = true},
    {.name = "LoginGetCutsAtTheFirstNul", .size = 200000, .login = true, .kept = 255, .cut = true},
};

// The first `size` bytes of the "bytes" fault's body.
inline std::string PatternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i + 1) % 256);
    return bytes;
}

}  // namespace qelv::test
