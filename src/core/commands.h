#pragma once

#include <string_view>

#include "core/login_session.h"

namespace qelv {

// Carries out a command list (the reply after "finish:") item by item, in order. "abort" shows
// its value and throws SilentAbort; "close" asks the window to close and the list goes on, unless
// the settings could not be saved: that failure has been shown, and SilentAbort ends the login.
void RunCommands(const LoginSession& session, std::string_view list);

}  // namespace qelv
