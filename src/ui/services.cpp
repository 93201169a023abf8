#include "ui/services.h"

#include <QDir>
#include <iostream>
#include <stdexcept>

#include "platform/browser_files.h"
#include "platform/browser_launcher.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/http_client.h"
#include "platform/icmp_client.h"
#include "platform/identity_probes.h"
#include "platform/password_store.h"
#include "platform/settings_store.h"
#include "ui/message_box_dialogs.h"
#include "ui/panes/web_plugin_loader.h"

namespace qelv {

void CheckServices(const Services& services) {
    const auto require = [](bool set, const char* name) {
        if (!set) throw std::invalid_argument(std::string("Services.") + name + " is not set");
    };
    require(services.dialogs != nullptr, "dialogs");
    require(services.probes != nullptr, "probes");
    require(services.settings != nullptr, "settings");
    require(services.http != nullptr, "http");
    require(services.launcher != nullptr, "launcher");
    require(services.clock != nullptr, "clock");
    require(services.browserFiles != nullptr, "browserFiles");
    require(services.icmpClients != nullptr, "icmpClients");
    require(static_cast<bool>(services.threads), "threads");
}

Services CreateServices() {
    Services services;
    services.dialogs = std::make_shared<MessageBoxDialogs>();
    services.probes = CreateIdentityProbes();
    services.settings =
        CreateSettingsStore(UserConfigFolder(), CreatePasswordStore(UserDataFolder()));
    services.http = CreateHttpClient();
    services.launcher = CreateBrowserLauncher();
    services.clock = CreateClock();
    services.browserFiles = CreateBrowserFiles();
    services.icmpClients = CreateIcmpClientFactory();
    services.threads = StartThread;
    services.panes = CreateAnnouncementPaneFactory(CreateHttpClient(), StartThread,
                                                   ProgramWebPluginCandidates(), std::cerr);
    return services;
}

QStringList ProgramWebPluginCandidates() {
    const std::filesystem::path folder = ProgramFolder();
    // Never the working folder, which an empty path would stand for.
    if (folder.empty()) return {};
    return WebPluginCandidates(QDir(folder));
}

}  // namespace qelv
