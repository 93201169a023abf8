#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/http.h"
#include "platform/identity.h"
#include "platform/launcher.h"
#include "platform/password_store.h"
#include "platform/settings_file.h"
#include "ui/threads.h"
#include "ui/PingUrl.h"
#include "ui/dialogs.h"

namespace qelv {

// What the window needs from the machine, injected so that tests can replace each part.
struct Services {
    std::shared_ptr<Dialogs> dialogs;
    // Off in tests that need no web engine: the announcement pane is then never created.
    bool announcementPane = true;
    // The machine's identifiers and the settings folder.
    std::shared_ptr<IdentityProbes> probes;
    // Protects the remembered password.
    std::shared_ptr<PasswordStore> passwords;
    // The local date and time, for the first-run time.
    std::function<std::tm()> now;
    // The settings file in the given folder, as the file system names it.
    std::function<std::unique_ptr<SettingsFile>(const std::filesystem::path& folder)> settingsFile;
    // True only for an existing file; a directory does not count. The path is GBK.
    std::function<bool(std::string_view path)> browserFileExists;
    // Makes the echo client of each station's probe; real echoes unless replaced.
    IcmpClientFactory icmpClients = [](const std::string& host) { return CreateIcmpClient(host); };
    // Starts the worker threads of the latency probe and of the login's GET.
    ThreadStarter threads = StartThread;
    // The login's GET; a service that does not answer within its time-outs counts as unreachable.
    std::shared_ptr<HttpClient> http = CreateHttpClient();
    // Opens pages in the desktop's browser or in a chosen browser executable.
    std::shared_ptr<BrowserLauncher> launcher = CreateBrowserLauncher();
};

// The real services of the program.
Services DefaultServices();

}  // namespace qelv
