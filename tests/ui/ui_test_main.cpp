#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/client_start.h"
#include "app/create_services.h"
#include "platform/backends.h"
#include "ui/announcement_pane.h"
#include "ui/command_line.h"
#include "ui/gbk.h"

namespace {

// gtest's own patterns: '*' any text, '?' any one character.
bool Matches(const char* pattern, const char* name) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') return Matches(pattern + 1, name) || (*name && Matches(pattern, name + 1));
    return *name && (*pattern == '?' || *pattern == *name) && Matches(pattern + 1, name + 1);
}

// Every pattern of the filter before its negative part chooses a test: the runs on X11, Wayland
// and at 200 % name theirs, and a test renamed or gone must not drop out of them unseen.
bool EveryPatternChoosesATest() {
    std::string filter = GTEST_FLAG_GET(filter);
    filter = filter.substr(0, filter.find('-'));
    bool chosen = true;
    std::size_t from = 0;
    while (from <= filter.size()) {
        const std::size_t end = std::min(filter.find(':', from), filter.size());
        const std::string pattern = filter.substr(from, end - from);
        from = end + 1;
        if (pattern.empty()) continue;
        bool found = false;
        const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
        for (int s = 0; s < tests.total_test_suite_count() && !found; ++s) {
            const testing::TestSuite& suite = *tests.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count() && !found; ++t) {
                const std::string name =
                    std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
                found = Matches(pattern.c_str(), name.c_str());
            }
        }
        if (!found) {
            std::fprintf(stderr, "qelv_ui_tests: no test matches '%s'\n", pattern.c_str());
            chosen = false;
        }
    }
    return chosen;
}

}  // namespace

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
    if (!EveryPatternChoosesATest()) return 1;
    return RUN_ALL_TESTS();
}
