#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/fake_icmp_client.h"
#include "platform/backends.h"
#include "test_window.h"
#include "ui/PingUrl.h"

namespace {

using qelv::EchoStatus;

const QString kProbing = QStringLiteral(" 测速中...");

// The settings are not what these tests look at: closing saves nothing.
class LatencyWindow : public TestedWindow {
public:
    using TestedWindow::TestedWindow;

protected:
    bool FormCloseQuery() override { return true; }
};

struct ListRow {
    QString station;
    QString delay;
    bool operator==(const ListRow&) const = default;
};

void PrintTo(const ListRow& row, std::ostream* out) {
    *out << '"' << row.station.toStdString() << "\" | \"" << row.delay.toStdString() << '"';
}

std::vector<ListRow> ListRows(const TestedWindow& window) {
    std::vector<ListRow> rows;
    for (int i = 0; i < window.ListViewPing->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = window.ListViewPing->topLevelItem(i);
        rows.push_back({item->text(0), item->text(1)});
    }
    return rows;
}

const ListRow kHeading{QStringLiteral("主站名称"), QStringLiteral(" 网络延时")};

std::vector<ListRow> ProbingRows() {
    return {kHeading,
            {QStringLiteral("主站  main.test"), kProbing},
            {QStringLiteral("电信  telecom.test:8080"), kProbing},
            {QStringLiteral("网通  netcom.test"), kProbing},
            {QStringLiteral("铁通  tietong.test"), kProbing}};
}

bool WaitForRoundEnd(const TestedWindow& window) {
    return QTest::qWaitFor([&] { return !window.pingRound->IsRunning(); }, 20000);
}

class LatencyWindowTest : public WindowFixture {
protected:
    void SetUp() override {
        // Every station answers unless a test says otherwise.
        net->otherwise = [](const std::string&) { return EchoStatus{}; };
        net->socketKind = qelv::IcmpSocketKind::Raw;
    }

    void ExpectBusy(const TestedWindow& w, bool busy) {
        EXPECT_EQ(w.ImagePing->isEnabled(), !busy);
        const Qt::CursorShape surface = busy ? Qt::WaitCursor : Qt::ArrowCursor;
        // The hourglass of the show handler's round comes with the window's first frame.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.cursor().shape() == surface; }, 30000))
            << "the window's pointer is " << w.cursor().shape();
        EXPECT_EQ(w.Image1->cursor().shape(), surface);
        // The controls keep their own pointers.
        EXPECT_EQ(w.ImagePing->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(w.ImageLogin->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(w.RadioButton0->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(w.ListViewPing->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(w.ComboBox1->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(w.edUser->cursor().shape(), Qt::IBeamCursor);
    }
};

TEST_F(LatencyWindowTest, FirstRoundFromTheShowHandler) {
    net->holding = true;
    net->answers["main.test"] = {EchoStatus{72, 31}, EchoStatus{72, 31}, EchoStatus{72, 31},
                                 EchoStatus{72, 31}};
    net->answers["telecom.test"] = {EchoStatus{72, 31}, EchoStatus{72, 47}, EchoStatus{72, 16}};
    net->answers["netcom.test"] = {EchoStatus{56, 9}, EchoStatus{72, 0}};
    TestedWindow& w = Show<LatencyWindow>();

    {
        SCOPED_TRACE("during the round");
        EXPECT_EQ(ListRows(w), ProbingRows()) << "the heading and four probing rows, never five";
        ExpectBusy(w, true);
        EXPECT_EQ(w.ListViewPing->columnCount(), 2);
        EXPECT_TRUE(w.ListViewPing->isHeaderHidden());
        EXPECT_EQ(w.ListViewPing->columnWidth(0), 300);
    }

    net->Release();
    ASSERT_TRUE(WaitForRoundEnd(w));
    {
        SCOPED_TRACE("after the round");
        const std::vector<ListRow> expected = {
            kHeading,
            {QStringLiteral("主站  main.test"), QStringLiteral(" 31ms 31ms 31ms 31ms")},
            {QStringLiteral("电信  telecom.test:8080"), QStringLiteral(" 31ms 47ms 16ms")},
            {QStringLiteral("网通  netcom.test"), QString()},
            {QStringLiteral("铁通  tietong.test"), QString()},
            {QStringLiteral("  "), QString()},
        };
        EXPECT_EQ(ListRows(w), expected);
        ExpectBusy(w, false);
        EXPECT_EQ(w.ImagePing->faceName(), QStringLiteral("imgspeed"));
    }
    std::lock_guard guard(net->lock);
    EXPECT_EQ(net->hostsAsked, (std::vector<std::string>{"main.test", "telecom.test", "netcom.test",
                                                         "tietong.test"}));
    EXPECT_TRUE(dialogs->boxes.isEmpty()) << dialogs->boxes.join(u'\n').toStdString();
}

TEST_F(LatencyWindowTest, AClickDuringARoundDoesNothing) {
    net->holding = true;
    TestedWindow& w = Show<LatencyWindow>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return net->echoes.load() == 1; }, 30000));

    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(button == Qt::LeftButton ? "left" : "right");
        QTest::mousePress(w.ImagePing, button);
        EXPECT_EQ(w.ImagePing->faceName(), QStringLiteral("imgspeed")) << "a disabled face";
        QTest::mouseRelease(w.ImagePing, button);
    }
    // Even a click that gets through changes nothing: the list is not cleared.
    emit w.ImagePing->clicked();
    EXPECT_EQ(ListRows(w), ProbingRows());
    EXPECT_TRUE(w.pingRound->IsRunning());
    EXPECT_EQ(net->HostsAsked(), 1u) << "no second round starts";

    net->Release();
    ASSERT_TRUE(WaitForRoundEnd(w));
    EXPECT_EQ(net->HostsAsked(), 4u);
    EXPECT_EQ(net->echoes.load(), 16);
}

TEST_F(LatencyWindowTest, AClickAfterTheRoundStartsANewOneFromEmptyRows) {
    net->answers["main.test"] = {EchoStatus{72, 5}};
    net->answers["tietong.test"] = {EchoStatus{72, 8}, EchoStatus{72, 9}};
    TestedWindow& w = Show<LatencyWindow>();
    ASSERT_TRUE(WaitForRoundEnd(w));
    ASSERT_EQ(ListRows(w).at(1).delay, QStringLiteral(" 5ms"));
    ASSERT_EQ(ListRows(w).at(4).delay, QStringLiteral(" 8ms 9ms"));

    // A right click shows the pressed face and starts nothing.
    QTest::mousePress(w.ImagePing, Qt::RightButton);
    EXPECT_EQ(w.ImagePing->faceName(), QStringLiteral("imgspeed2"));
    QTest::mouseRelease(w.ImagePing, Qt::RightButton);
    EXPECT_FALSE(w.pingRound->IsRunning());
    EXPECT_EQ(net->HostsAsked(), 4u);

    net->holding = true;
    QTest::mouseClick(w.ImagePing, Qt::LeftButton);
    EXPECT_EQ(w.ImagePing->faceName(), QStringLiteral("imgspeed")) << "the face comes back";
    EXPECT_EQ(ListRows(w), ProbingRows());
    ExpectBusy(w, true);
    for (const auto& row : w.State().pingTimes) {
        EXPECT_EQ(row, (std::array<int, 4>{})) << "a round starts from empty rows";
    }

    // Nothing answers this time: no time of the first round may show.
    net->Release();
    ASSERT_TRUE(WaitForRoundEnd(w));
    const std::vector<ListRow> rows = ListRows(w);
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        SCOPED_TRACE(rows[r].station.toStdString());
        EXPECT_EQ(rows[r].delay, QString());
    }
    ExpectBusy(w, false);
    EXPECT_EQ(net->HostsAsked(), 8u);
}

TEST_F(LatencyWindowTest, DestroyedDuringARoundNeitherWaitsNorHearsAgain) {
    net->holding = true;
    TestedWindow& w = Show<LatencyWindow>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return net->echoes.load() == 1; }, 30000));

    w.close();
    window.reset();  // the probe is held inside its echo: this must not wait for it
    net->answers["main.test"] = {EchoStatus{72, 20}, EchoStatus{72, 20}};
    net->Release();

    // A write into the gone window's table shows up under the address sanitizer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return net->clientsAlive.load() == 0; }, 30000));
    QTest::qWait(50);  // let any stray delivery arrive
    EXPECT_EQ(net->echoes.load(), 1) << "a cut-off probe sends no further echo";
    EXPECT_EQ(net->HostsAsked(), 1u) << "no next station is started";
}

TEST_F(LatencyWindowTest, ClosingDuringARoundEndsTheProgramAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            net->holding = true;
            TestedWindow& w = Show<LatencyWindow>();
            if (!QTest::qWaitFor([&] { return net->echoes.load() == 1; }, 30000)) std::exit(2);
            // The close face, as the user would; the message loop ends with the last window.
            QTimer::singleShot(0, w.ImageClose,
                               [&] { QTest::mouseClick(w.ImageClose, Qt::LeftButton); });
            QApplication::exec();
            window.reset();
            std::exit(net->echoes.load() == 1 && net->HostsAsked() == 1 ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
}

// Real echoes: four loopback stations, the port of a host setting cut off before sending.
TEST_F(LatencyWindowTest, RealRoundOfLoopbackStations) {
    if (qelv::CreateIcmpClient("127.0.0.1")->SocketKind() == qelv::IcmpSocketKind::None) {
        GTEST_SKIP() << "this system allows neither ICMP datagram nor raw sockets";
    }
    qelv::Config config = TestConfig();
    config.mainHost = "127.0.0.1:18080";
    config.telecomHost = "127.0.0.2";
    config.netcomHost = "127.0.0.3";
    config.tietongHost = "127.0.0.4";
    services.icmpClients = qelv::CreateIcmpClientFactory();
    const TestedWindow& w = Show<LatencyWindow>(config);
    ASSERT_TRUE(WaitForRoundEnd(w));

    const std::vector<ListRow> rows = ListRows(w);
    ASSERT_EQ(rows.size(), 6u);
    const QRegularExpression fourTimes(QStringLiteral("^( [1-9][0-9]*ms){4}$"));
    const char* stations[] = {"主站  127.0.0.1:18080", "电信  127.0.0.2", "网通  127.0.0.3",
                              "铁通  127.0.0.4"};
    for (std::size_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(stations[s]);
        EXPECT_EQ(rows[s + 1].station, QString::fromUtf8(stations[s]));
        EXPECT_TRUE(fourTimes.match(rows[s + 1].delay).hasMatch())
            << rows[s + 1].delay.toStdString();
    }
    EXPECT_EQ(rows[5], (ListRow{QStringLiteral("  "), QString()}));
}

}  // namespace
