#pragma once

#include <optional>
#include <string>

#include "core/client_state.h"
#include "core/config.h"
#include "core/login_window.h"
#include "core/ports/http_client.h"
#include "core/ports/identity_probes.h"

namespace qelv {

// The texts of edUser and edPass as the window read them when Login was pressed, untrimmed;
// nothing for a box that holds a character GBK cannot hold. The boxes take no input while a
// login runs, so these stand for every later read of the boxes too.
struct BoxTexts {
    std::optional<std::string> user;
    std::optional<std::string> pass;
};

// Everything one login works with: handed in by the window, never asked back from it. The
// server's commands change `state` in place, so a page opened or a close met later in the same
// list sees the change.
struct LoginSession {
    const Config& config;
    LoginWindow& window;
    IdentityProbes& probes;
    HttpClient& http;
    ClientState& state;
    BoxTexts boxes;
};

}  // namespace qelv
