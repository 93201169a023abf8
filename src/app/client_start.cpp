#include "app/client_start.h"

#include <QApplication>
#include <QGuiApplication>
#include <iostream>
#include <thread>
#include <utility>

#include "app/create_services.h"
#include "core/config.h"
#include "platform/backends.h"
#include "platform/fonts.h"
#include "platform/headless.h"
#include "platform/standard_streams.h"
#include "ui/announcement_pane.h"
#include "ui/gbk.h"
#include "ui/main.h"
#include "ui/message_filter.h"
#include "ui/panes/page_renderer.h"
#include "ui/session_end.h"

namespace qelv {

bool CheckTextCodec(bool gbkAvailable, std::ostream& err) {
    if (gbkAvailable) return true;
    err << "qelv-login: this system cannot convert GBK text (code page 936), so the window could "
           "show none of its texts.\n";
    return false;
}

int RunClient(std::vector<std::string> qtArguments, const std::function<void(QWidget&)>& watch) {
    // Before Qt prints anything: no URL query (password, signed login) may reach the journal.
    InstallMessageFilter();
    // The first text needs the font configuration: it is read on another core while the
    // application connects to the display.
    std::jthread fonts = ReadFontConfigurationAhead();
    PrepareAnnouncementPanes(ProgramWebPluginCandidates());
    // QApplication keeps argv and may take its own options out of it.
    std::vector<char*> argv;
    for (std::string& argument : qtArguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(qtArguments.size());
    QApplication app(argc, argv.data());
    QApplication::setApplicationName(QStringLiteral("qelv-login"));
    QGuiApplication::setDesktopFileName(QStringLiteral("qelv-login"));
    if (fonts.joinable()) fonts.join();

    // Before the window and any of its threads: every text of the window passes the bridges.
    UseTextCodec(CreateTextCodec());
    if (!CheckTextCodec(GbkAvailable(), std::cerr)) return 1;
    TwinMain winMain(BuiltInConfig(), CreateServices());
    // Logging out must not lose the settings: the window closes as by its close button.
    CloseOnSignals closeOnSignals(winMain);
    if (watch) watch(winMain);
    winMain.show();
    const int code = QApplication::exec();
    return closeOnSignals.caughtSignal() ? 128 + closeOnSignals.caughtSignal() : code;
}

int RunAnnouncementRenderer(std::vector<std::string> qtArguments) {
    // What the renderer could print names the service's addresses.
    InstallMessageFilter();
    if (const char* platform = HeadlessQtPlatform())
        qputenv("QT_QPA_PLATFORM", QByteArray(platform));
    std::vector<char*> argv;
    for (std::string& argument : qtArguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(qtArguments.size());
    QGuiApplication app(argc, argv.data());
    UseTextCodec(CreateTextCodec());
    return RunPageRenderer(ReadStandardInput, WriteStandardOutput);
}

}  // namespace qelv
