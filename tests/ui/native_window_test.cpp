#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include "test_window.h"

namespace {

// Counts the native window's creations and destructions after the window is first shown.
class SurfaceEvents : public QObject {
public:
    using QObject::QObject;
    int changes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::PlatformSurface)
            ++changes;
        return false;
    }
};

// The window keeps one native window from the first frame to the close: the announcement pane
// joins it without the window being made anew (which flickers and loses its place on screen).
// Needs a real platform: runs under X11 from tests/CMakeLists.txt.
TEST(NativeWindow, StaysTheSameWhenTheAnnouncementPaneJoins) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "the offscreen platform never makes a window anew";
    auto dialogs = std::make_shared<RecordingDialogs>();
    TestedWindow window(TestConfig(), TestServices(dialogs, /*announcementPane=*/true));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    const WId shown = window.winId();
    SurfaceEvents events;
    window.installEventFilter(&events);

    ASSERT_TRUE(QTest::qWaitFor([&] { return window.WebBrowser1() != nullptr; }, 30000));
    // The engine's own drawing surface comes once the page starts.
    ASSERT_TRUE(QTest::qWaitFor([] { return WebPageSurface() != nullptr; }, 20000));
    QTest::qWait(200);
    EXPECT_EQ(window.winId(), shown);
    EXPECT_EQ(events.changes, 0);
    // The page is on screen inside the window, in no window of its own.
    const QWindow* page = WebPageSurface()->window()->windowHandle();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parent(), window.windowHandle());
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->isExposed(); }, 30000));
    EXPECT_EQ(page->geometry(), QRect(18, 108, 503, 145));
    // The window's own surface stays a raster one: its first frame needs no OpenGL driver.
    EXPECT_EQ(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
}

}  // namespace
