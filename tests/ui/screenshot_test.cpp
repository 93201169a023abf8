#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "test_window.h"

namespace {

// The window as the user sees it, in the screen's pixels: outside its shape the picture is
// transparent.
QImage Shot(TestedWindow& window) {
    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = shot.devicePixelRatio();
    const QRegion shape = window.mask();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!shape.contains(QPoint(int(x / ratio), int(y / ratio))))
                shot.setPixelColor(x, y, Qt::transparent);
    return shot;
}

// The colour at a point of the window's own coordinates.
QColor At(const QImage& shot, int x, int y) {
    const qreal ratio = shot.devicePixelRatio();
    return shot.pixelColor(int(x * ratio), int(y * ratio));
}

// Also writes the README's pictures when QELV_SCREENSHOT_DIR names a folder (tools/screenshot.sh);
// runs at 100 % and, in a second run, at 200 % (tests/CMakeLists.txt).
TEST(Screenshot, CompactAndExpandedViews) {
    auto dialogs = std::make_shared<RecordingDialogs>();
    qelv::Services services = TestServices(dialogs);
    // Echoes come back at once with the station's time, so the picture shows a filled list.
    auto echoes = std::make_shared<FakeEchoes>();
    echoes->otherwise = [](const std::string& host) {
        const int ms = host == "main.test" ? 31 : host == "telecom.test" ? 16 : 47;
        return qelv::EchoStatus{72, ms};
    };
    services.icmpClients = FakeEchoFactory(echoes);
    TestedWindow window(TestConfig(), std::move(services));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    // After the show handler, which puts the stored user name and password in.
    window.edUser->setText(QStringLiteral("qelv"));
    window.edPass->setText(QStringLiteral("secret"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.pingRound->IsRunning(); }, 30000));

    const QImage compact = Shot(window);
    QTest::mouseClick(window.ImageSet, Qt::LeftButton);
    const QImage expanded = Shot(window);

    const qreal ratio = compact.devicePixelRatio();
    EXPECT_EQ(compact.size(), (QSizeF(542, 348) * ratio).toSize());
    EXPECT_EQ(expanded.size(), (QSizeF(542, 504) * ratio).toSize());
    for (const QImage* shot : {&compact, &expanded}) {
        EXPECT_EQ(At(*shot, 0, 0).alpha(), 0);
        EXPECT_EQ(At(*shot, 2, 2).alpha(), 0);
        EXPECT_EQ(At(*shot, 270, 150), QColor(Qt::white)) << "the pane's white area";
        // Just inside the rounded corner the frame shows, not the background's outside colour.
        EXPECT_LT(At(*shot, 4, 4).lightness(), 236) << "the top-left corner";
    }
    // The login strip is blue, and in the expanded view so is the lower area.
    EXPECT_LT(qAbs(At(compact, 20, 300).blue() - 165), 12);
    EXPECT_LT(qAbs(At(expanded, 20, 450).blue() - 165), 12);

    const QString dir = qEnvironmentVariable("QELV_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        const QString scale =
            ratio == 1 ? QString() : QStringLiteral("-%1").arg(qRound(ratio * 100));
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(compact.save(dir + QStringLiteral("/window-compact%1.png").arg(scale)));
        ASSERT_TRUE(expanded.save(dir + QStringLiteral("/window-expanded%1.png").arg(scale)));
    }
}

}  // namespace
