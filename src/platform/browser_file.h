#pragma once

#include <string_view>

namespace qelv {

// True only for an existing file; a directory of that name does not count. `path` is GBK.
bool BrowserFileExists(std::string_view path);

// The pattern of the browser file dialog's filter on this platform.
std::string_view BrowserFilePattern();

}  // namespace qelv
