#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/ports/browser_files.h"

namespace qelv::test {

// Browser executables of a made-up file system: a file exists when listed in `files` and is a
// script when listed in `scripts`. With `real`, what exists and the dialog's pattern are this
// system's; what counts as a script is still the test's.
class FakeBrowserFiles : public BrowserFiles {
public:
    bool Exists(std::string_view path) override {
        return real ? real->Exists(path) : files.count(std::string(path)) > 0;
    }
    bool IsScript(std::string_view path) override { return scripts.count(std::string(path)) > 0; }
    std::string_view DialogPattern() const override {
        return real ? real->DialogPattern() : pattern;
    }

    std::set<std::string> files;
    std::set<std::string> scripts;
    std::string pattern = "*";
    std::shared_ptr<BrowserFiles> real;
};

}  // namespace qelv::test
