#pragma once

#include <string_view>

namespace qelv {

// The browser executables the user picks, as the file system holds them.
class BrowserFiles {
public:
    virtual ~BrowserFiles() = default;

    // True only for an existing file; a directory of that name does not count. `path` is GBK.
    virtual bool Exists(std::string_view path) = 0;

    // True for a file that the system would start through a command interpreter, which reads "&",
    // "|" and quotes in a URL as commands: such a file is never started as a browser.
    virtual bool IsScript(std::string_view path) = 0;

    // The pattern of the file dialog's filter for a browser executable on this system.
    virtual std::string_view DialogPattern() const = 0;
};

}  // namespace qelv
