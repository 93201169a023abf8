#pragma once

#include <memory>

#include "core/ports/browser_files.h"
#include "core/ports/browser_launcher.h"
#include "core/ports/clock.h"
#include "core/ports/http_client.h"
#include "core/ports/icmp_client.h"
#include "core/ports/identity_probes.h"
#include "core/ports/settings_store.h"
#include "ui/announcement_pane.h"
#include "ui/dialogs.h"
#include "ui/threads.h"

namespace qelv {

// What the window needs from the machine. CreateServices (app/create_services.h) builds the
// program's; tests build their own. Every member but `panes` must be set: the window refuses to be
// made without one.
struct Services {
    std::shared_ptr<Dialogs> dialogs;
    // The machine's identifiers.
    std::shared_ptr<IdentityProbes> probes;
    // The settings file, its keys and the remembered password's protection.
    std::shared_ptr<SettingsStore> settings;
    // The login's GET; a service that does not answer within its time-outs counts as unreachable.
    std::shared_ptr<HttpClient> http;
    // Opens pages in the desktop's browser or in a chosen browser executable.
    std::shared_ptr<BrowserLauncher> launcher;
    // The local date and time, for the first-run time.
    std::shared_ptr<Clock> clock;
    // The browser executables: whether one exists, and the file dialog's pattern.
    std::shared_ptr<BrowserFiles> browserFiles;
    // Makes the echo client of each station's probe.
    std::shared_ptr<IcmpClientFactory> icmpClients;
    // Starts the worker threads of the latency probe and of the login's GET. A function, the one
    // member that is no service of the machine: it has std::thread's own shape, and tests only
    // swap it for one that fails.
    ThreadStarter threads;
    // Makes the announcement pane; none in tests that need no pane, and the window then has none.
    std::shared_ptr<AnnouncementPaneFactory> panes;
};

// Throws std::invalid_argument naming the first member that is not set.
void CheckServices(const Services& services);

}  // namespace qelv
