#include "ui/services.h"

#include <QDateTime>

#include "platform/browser_file.h"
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

Services DefaultServices() {
    Services services;
    services.dialogs = std::make_shared<MessageBoxDialogs>();
    services.probes = CreateIdentityProbes();
    services.passwords = CreatePasswordStore();
    services.now = LocalNow;
    services.settingsFile = [](const std::filesystem::path& folder) {
        return CreateSettingsFile(folder);
    };
    services.browserFileExists = BrowserFileExists;
    return services;
}

}  // namespace qelv
