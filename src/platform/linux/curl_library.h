#pragma once

#include <curl/curl.h>

namespace qelv {

// libcurl, opened at the first fetch instead of with the program: the libraries it brings (TLS,
// Kerberos, LDAP, SSH...) take longer to load than the window takes to show, and the window's
// first frame needs none of them.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

// The library's functions, or null when it cannot be opened; opened once, never closed.
const CurlLibrary* Curl();

}  // namespace qelv
