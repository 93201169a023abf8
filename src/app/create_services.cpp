/*
 * Puts together the services the window works with, from the platform's factories and the
 * interface's own dialogs and panes. The panes get a renderer description that starts this same
 * program file again, with the renderer option and its resource limits.
 */
#include "app/create_services.h"

#include <QDir>
#include <iostream>

#include "platform/backends.h"
#include "platform/folders.h"
#include "ui/announcement_pane.h"
#include "ui/command_line.h"
#include "ui/message_box_dialogs.h"
#include "ui/panes/web_plugin_loader.h"

namespace qelv {

Services CreateServices() {
    Services services;
    services.dialogs = std::make_shared<MessageBoxDialogs>();
    services.probes = CreateIdentityProbes();
    // The settings store takes the password store with it; the two are given different folders of
    // the user.
    services.settings =
        CreateSettingsStore(UserConfigFolder(), CreatePasswordStore(UserDataFolder()));
    services.http = CreateHttpClient();
    services.launcher = CreateBrowserLauncher();
    services.clock = CreateClock();
    services.browserFiles = CreateBrowserFiles();
    services.icmpClients = CreateIcmpClientFactory();
    services.threads = StartThread;
    // The panes get an HTTP client of their own, apart from the one in services.http.
    services.panes =
        CreateAnnouncementPaneFactory(CreateHttpClient(), StartThread, ProgramPaneRenderer(),
                                      ProgramWebPluginCandidates(), std::cerr);
    return services;
}

PaneRenderer ProgramPaneRenderer() {
    PaneRenderer renderer;
    renderer.processes = CreateChildProcesses();
    renderer.program = ProgramFile();
    renderer.arguments = {kRendererOption};
    renderer.limits = kRendererLimits;
    return renderer;
}

QStringList ProgramWebPluginCandidates() {
    const std::filesystem::path folder = ProgramFolder();
    // Never the working folder, which an empty path would stand for.
    if (folder.empty()) return {};
    return WebPluginCandidates(QDir(folder));
}

}  // namespace qelv
