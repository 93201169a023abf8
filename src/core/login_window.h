#pragma once

#include <string_view>

namespace qelv {

// The window's own duties in a login: its notices, the pages it opens and its close. The login
// is handed everything it reads, so nothing here gives data back. Texts are GBK byte strings.
class LoginWindow {
public:
    virtual ~LoginWindow() = default;

    // The information box captioned "提示"; returns when the user has closed it.
    virtual void ShowNotice(std::string_view text) = 0;

    // Opens the URL in the chosen browser on the chosen station (the window's OpenPage).
    virtual void OpenPage(std::string_view url) = 0;

    // Closes the window as its close button does; the program ends after the running handler.
    // False when the settings could not be saved: the failure has been shown, and the login ends.
    [[nodiscard]] virtual bool CloseWindow() = 0;
};

}  // namespace qelv
