/*
 * Loads libcurl at run time and fills a table of pointers to its functions. The table is all or
 * nothing: one missing symbol makes Curl return null, so a caller that gets a table need not test
 * its entries.
 */
#include "platform/linux/curl_library.h"

#include <dlfcn.h>

#include <optional>

namespace qelv {

namespace {

// Function is deduced from the table's field, so each pointer gets the type that curl's header
// declares.
template <class Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::optional<CurlLibrary> Open() {
    // By the name the linker would have recorded, so the system's search rules pick the file.
    void* library = dlopen(QELV_CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    CurlLibrary curl{};
    if (Find(library, "curl_global_init", curl.global_init) &&
        Find(library, "curl_easy_init", curl.easy_init) &&
        Find(library, "curl_easy_setopt", curl.easy_setopt) &&
        Find(library, "curl_easy_perform", curl.easy_perform) &&
        Find(library, "curl_easy_getinfo", curl.easy_getinfo) &&
        Find(library, "curl_easy_cleanup", curl.easy_cleanup) &&
        Find(library, "curl_slist_append", curl.slist_append) &&
        Find(library, "curl_slist_free_all", curl.slist_free_all))
        return curl;
    return std::nullopt;
}

}  // namespace

const CurlLibrary* Curl() {
    // Set up once even when threads race here; a failed opening is remembered too, not tried
    // again.
    static const std::optional<CurlLibrary> library = Open();
    return library ? &*library : nullptr;
}

}  // namespace qelv
