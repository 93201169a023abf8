#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/fake_icmp_client.h"
#include "test_window.h"

namespace {

// What the list shows: every row fits in the list's 475 x 83 pixels, no scroll bar.
void ExpectAllRowsShown(QTreeWidget* list) {
    QApplication::processEvents();
    EXPECT_EQ(list->size(), QSize(475, 83));
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QRect row = list->visualItemRect(list->topLevelItem(i));
        EXPECT_TRUE(list->viewport()->rect().contains(row))
            << "row " << i << " at y " << row.y() << ", height " << row.height();
    }
}

std::vector<std::string> FirstColumn(QTreeWidget* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.push_back(list->topLevelItem(i)->text(0).toStdString());
    return texts;
}

// The orders in which a round, its echoes and the user's clicks may come.
struct Order {
    const char* name;
    bool expandDuringRound = false;
    bool pingClickDuringRound = false;
    bool expandAfterRound = false;
    bool secondRound = false;
};

void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }

const Order kOrders[] = {
    {.name = "RoundEndsInTheCompactView", .expandAfterRound = true},
    {.name = "AdvancedDuringTheRound", .expandDuringRound = true},
    {.name = "PingClickedDuringTheRound", .expandDuringRound = true, .pingClickDuringRound = true},
    {.name = "SecondRoundAfterTheFirst", .expandDuringRound = true, .secondRound = true},
};

class LatencyListFit : public WindowFixture, public testing::WithParamInterface<Order> {};

// During a round the heading and four stations, after it the heading and the five stations,
// each once, all in view, whatever the order of echoes, clicks and start-up. Runs once more at
// 200 % (see tests/CMakeLists.txt).
TEST_P(LatencyListFit, ShowsEveryRowOnceWithoutScrolling) {
    const Order& order = GetParam();
    // Echoes that answer only when the test says: the start-up round is still running below.
    net->holding = true;
    net->otherwise = [](const std::string&) { return qelv::EchoStatus{}; };
    net->socketKind = qelv::IcmpSocketKind::Raw;
    TestedWindow& w = Show();
    QTreeWidget* list = w.ListViewPing;
    ASSERT_TRUE(w.pingRound->IsRunning());
    if (order.expandDuringRound) QTest::mouseClick(w.ImageSet, Qt::LeftButton);
    if (order.pingClickDuringRound) {
        QTest::mouseClick(w.ImagePing, Qt::LeftButton);
        EXPECT_FALSE(w.pingRound->StartPingRound());
    }
    ASSERT_EQ(list->topLevelItemCount(), 5);
    if (order.expandDuringRound) ExpectAllRowsShown(list);

    net->Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.pingRound->IsRunning(); }, 20000));
    if (order.secondRound) {
        {
            const std::lock_guard guard(net->lock);
            net->holding = true;
        }
        QTest::mouseClick(w.ImagePing, Qt::LeftButton);
        ASSERT_TRUE(w.pingRound->IsRunning());
        ASSERT_EQ(list->topLevelItemCount(), 5);
        ExpectAllRowsShown(list);
        net->Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.pingRound->IsRunning(); }, 20000));
    }
    if (order.expandAfterRound) QTest::mouseClick(w.ImageSet, Qt::LeftButton);

    EXPECT_EQ(FirstColumn(list),
              (std::vector<std::string>{"主站名称", "主站  main.test", "电信  telecom.test:8080",
                                        "网通  netcom.test", "铁通  tietong.test", "  "}));
    ExpectAllRowsShown(list);
}

INSTANTIATE_TEST_SUITE_P(Orders, LatencyListFit, testing::ValuesIn(kOrders),
                         [](const testing::TestParamInfo<Order>& row) { return row.param.name; });

}  // namespace
