#include "ui/services.h"

#include <QDateTime>
#include <stdexcept>

#include "platform/browser_file.h"
#include "platform/folders.h"
#include "platform/http.h"
#include "platform/icmp.h"
#include "platform/identity.h"
#include "platform/launcher.h"
#include "platform/password_store.h"
#include "platform/settings_store.h"
#include "ui/message_box_dialogs.h"

namespace qelv {

namespace {

std::tm LocalNow() {
    const QDateTime now = QDateTime::currentDateTime();
    std::tm tm{};
    tm.tm_year = now.date().year() - 1900;
    tm.tm_mon = now.date().month() - 1;
    tm.tm_mday = now.date().day();
    tm.tm_hour = now.time().hour();
    tm.tm_min = now.time().minute();
    tm.tm_sec = now.time().second();
    return tm;
}

}  // namespace

void CheckServices(const Services& services) {
    const auto require = [](bool set, const char* name) {
        if (!set) throw std::invalid_argument(std::string("Services.") + name + " is not set");
    };
    require(services.dialogs != nullptr, "dialogs");
    require(services.probes != nullptr, "probes");
    require(services.settings != nullptr, "settings");
    require(services.http != nullptr, "http");
    require(services.launcher != nullptr, "launcher");
    require(static_cast<bool>(services.now), "now");
    require(static_cast<bool>(services.browserFileExists), "browserFileExists");
    require(static_cast<bool>(services.browserFileIsScript), "browserFileIsScript");
    require(static_cast<bool>(services.icmpClients), "icmpClients");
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
    services.now = LocalNow;
    services.browserFileExists = BrowserFileExists;
    services.browserFileIsScript = BrowserFileIsScript;
    services.icmpClients = [](const std::string& host) { return CreateIcmpClient(host); };
    services.threads = StartThread;
    return services;
}

}  // namespace qelv
