#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "test_window.h"

namespace {

using qelv::TwinMain;

using LatencyListFit = WindowOnFakeMachine;

// The heading and the four stations show in the list's 475 x 83 pixels without scrolling. Runs
// once more at 200 % (see tests/CMakeLists.txt).
TEST_F(LatencyListFit, ShowsHeadingAndFourStationsWithoutScrolling) {
    TwinMain& w = Start();
    w.ImageSetClick();
    QTreeWidget* list = w.ListViewPing;
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 5; }));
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

}  // namespace
