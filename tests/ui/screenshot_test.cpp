#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "test_window.h"

namespace {

// The window as the user sees it: outside its shape the picture is transparent.
QImage Shot(qelv::TwinMain& window) {
    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion shape = window.mask();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!shape.contains(QPoint(x, y))) shot.setPixelColor(x, y, Qt::transparent);
    return shot;
}

// Echoes that come back at once with the station's time, so the picture shows a filled list.
class SteadyEchoClient : public qelv::IcmpClient {
public:
    explicit SteadyEchoClient(int ms) : ms_(ms) {}
    std::optional<qelv::EchoStatus> Ping() override { return qelv::EchoStatus{72, ms_}; }
    qelv::IcmpSocketKind SocketKind() const override { return qelv::IcmpSocketKind::Raw; }

private:
    int ms_;
};

// Also writes the README's pictures when QELV_SCREENSHOT_DIR names a folder (tools/screenshot.sh).
TEST(Screenshot, CompactAndExpandedViews) {
    auto dialogs = std::make_shared<RecordingDialogs>();
    qelv::Services services = TestServices(dialogs);
    services.icmpClients = [](const std::string& host) {
        const int ms = host == "main.test" ? 31 : host == "telecom.test" ? 16 : 47;
        return std::make_unique<SteadyEchoClient>(ms);
    };
    qelv::TwinMain window(TestConfig(), std::move(services));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // After the show handler, which puts the stored user name and password in.
    window.edUser->setText(QStringLiteral("qelv"));
    window.edPass->setText(QStringLiteral("secret"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.pingRound->IsRunning(); }, 5000));

    const QImage compact = Shot(window);
    QTest::mouseClick(window.ImageSet, Qt::LeftButton);
    const QImage expanded = Shot(window);

    EXPECT_EQ(compact.size(), QSize(542, 348));
    EXPECT_EQ(expanded.size(), QSize(542, 504));
    for (const QImage* shot : {&compact, &expanded}) {
        EXPECT_EQ(shot->pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(shot->pixelColor(2, 2).alpha(), 0);
        EXPECT_EQ(shot->pixelColor(270, 150), QColor(Qt::white)) << "the pane's white area";
    }
    // The login strip is blue, and in the expanded view so is the lower area.
    EXPECT_LT(qAbs(compact.pixelColor(20, 300).blue() - 165), 12);
    EXPECT_LT(qAbs(expanded.pixelColor(20, 450).blue() - 165), 12);

    const QString dir = qEnvironmentVariable("QELV_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(compact.save(dir + QStringLiteral("/window-compact.png")));
        ASSERT_TRUE(expanded.save(dir + QStringLiteral("/window-expanded.png")));
    }
}

}  // namespace
