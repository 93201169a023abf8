#pragma once

#include <memory>

#include "platform/http.h"
#include "platform/launcher.h"
#include "ui/PingUrl.h"
#include "ui/dialogs.h"

namespace qelv {

// What the window needs from the machine, injected so that tests can replace each part.
struct Services {
    std::shared_ptr<Dialogs> dialogs;
    // Off in tests that need no web engine: the announcement pane is then never created.
    bool announcementPane = true;
    // Makes the echo client of each station's probe; real echoes unless replaced.
    IcmpClientFactory icmpClients = [](const std::string& host) { return MakeIcmpClient(host); };
    // The login's GET; a service that does not answer within its time-outs counts as unreachable.
    std::shared_ptr<HttpClient> http = CreateHttpClient();
    // Opens pages in the desktop's browser or in a chosen browser executable.
    std::shared_ptr<BrowserLauncher> launcher = CreateBrowserLauncher();
};

// The real services of the program.
Services DefaultServices();

}  // namespace qelv
