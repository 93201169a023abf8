#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/client_state.h"
#include "core/config.h"
#include "core/page_result.h"

namespace qelv {

// What the login protocol needs from the window and the machine. The window implements it; tests
// replace it with a fake. Texts are GBK byte strings.
class LoginHost {
public:
    virtual ~LoginHost() = default;

    virtual ClientState& State() = 0;
    virtual const Config& Configuration() const = 0;

    // The texts of edUser and edPass as they stand, untrimmed; empty when the box holds a
    // character that GBK cannot hold.
    virtual std::optional<std::string> UserText() = 0;
    virtual std::optional<std::string> PassText() = 0;

    virtual std::string GetPcName() = 0;
    virtual std::string GetCpuId() = 0;
    virtual std::string GetDiskId() = 0;
    virtual std::string GetNetId() = 0;

    // The information box captioned "提示"; returns when the user has closed it.
    virtual void ShowNotice(std::string_view text) = 0;

    // A plain HTTP GET; blocks until the reply has been read or the fetch has failed.
    virtual PageResult GetPage(std::string_view url) = 0;

    // Opens the URL in the chosen browser on the chosen station (the window's OpenPage).
    virtual void OpenPage(std::string_view url) = 0;

    // Closes the window as its close button does; the program ends after the running handler.
    virtual void CloseWindow() = 0;
};

}  // namespace qelv
