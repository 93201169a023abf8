#pragma once

#include <string_view>

namespace qelv {

// True only for an existing file; a directory of that name does not count. `path` is GBK.
bool BrowserFileExists(std::string_view path);

// True for a file that the system would start through a command interpreter, which reads "&", "|"
// and quotes in a URL as commands: such a file is never started as a browser. `path` is GBK.
bool BrowserFileIsScript(std::string_view path);

// The pattern of the browser file dialog's filter on this platform.
std::string_view BrowserFilePattern();

}  // namespace qelv
