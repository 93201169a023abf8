#pragma once

#include <string_view>

namespace qelv {

// Opens pages outside the window. URLs and paths are GBK byte strings. Only absolute http and
// https URLs are handed on; anything else is refused and nothing is started.
class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;

    // The desktop's default browser (where the system asks for Internet Explorer). False when the
    // URL is refused or the desktop could not open it.
    virtual bool OpenInDefaultBrowser(std::string_view url) = 0;

    // Starts the executable with the URL as its one argument, without a shell. False when the URL
    // is refused or the program could not be started.
    virtual bool StartBrowser(std::string_view executable, std::string_view url) = 0;
};

}  // namespace qelv
