#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>

#include "app/client_start.h"
#include "app/create_services.h"
#include "platform/backends.h"
#include "ui/announcement_pane.h"
#include "ui/command_line.h"
#include "ui/gbk.h"

// The widget tests need a QApplication. On Linux they run offscreen unless a platform is chosen;
// on Windows on the system's own platform, the only one its Qt links in.
// "--scale=F" runs them at F times (200 % is 2): Wine hands no QT_ variable to a program, so the
// factor comes as an argument there and, for one way of asking, everywhere.
int main(int argc, char** argv) {
    // The panes under test start these tests as their renderer, as the program starts itself.
    if (argc == 2 && std::strcmp(argv[1], qelv::kRendererOption) == 0)
        return qelv::RunAnnouncementRenderer({argv[0]});
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    constexpr const char* kScale = "--scale=";
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], kScale, std::strlen(kScale)) == 0)
            qputenv("QT_SCALE_FACTOR", argv[i] + std::strlen(kScale));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    // As the program does: the web plugin beside the tests finds what it needs from before the
    // application, and every text goes through the system's codec.
    qelv::PrepareAnnouncementPanes(qelv::ProgramWebPluginCandidates());
    QApplication app(argc, argv);
    qelv::UseTextCodec(qelv::CreateTextCodec());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
