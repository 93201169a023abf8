#include <gtest/gtest.h>

#include <QApplication>

#include "ui/announcement_pane.h"

// The widget tests need a QApplication; they run offscreen unless a platform is chosen.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does: the pane's module finds what it needs from before the application.
    qelv::PrepareAnnouncementPanes();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
