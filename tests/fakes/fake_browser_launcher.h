#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/browser_launcher.h"

namespace qelv::test {

// Records every page it is asked to open and opens none; with `real`, a browser started by its
// path is started by it (so that a fake browser executable runs), and the desktop's default one
// only where `realDefault` says so too (a test that makes sure none can be found).
class FakeBrowserLauncher : public BrowserLauncher {
public:
    bool OpenInDefaultBrowser(std::string_view url) override {
        opened.emplace_back(url);
        defaultOpened.emplace_back(url);
        return real && realDefault ? real->OpenInDefaultBrowser(url) : defaultOpens;
    }
    bool StartBrowser(std::string_view executable, std::string_view url) override {
        opened.emplace_back(url);
        started.emplace_back(url);
        return real ? real->StartBrowser(executable, url) : true;
    }

    std::vector<std::string> opened;  // every page, in turn
    std::vector<std::string> defaultOpened;
    std::vector<std::string> started;
    bool defaultOpens = true;
    std::shared_ptr<BrowserLauncher> real;
    bool realDefault = false;
};

}  // namespace qelv::test
