#pragma once

#include <memory>
#include <string_view>

#include "core/ports/browser_files.h"

namespace qelv {

std::unique_ptr<BrowserFiles> CreateBrowserFiles();

// True for a file that the system would start through a command interpreter, which reads "&", "|"
// and quotes in a URL as commands: such a file is never started as a browser. `path` is GBK.
bool BrowserFileIsScript(std::string_view path);

}  // namespace qelv
