#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ui/message_box_dialogs.h"

namespace {

// What the real box showed, read while it was open.
struct Seen {
    bool found = false;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat boxFormat = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString labelText;
};

// Runs `show`, reads the box once it is up and presses its OK button.
Seen ShowAndRead(const std::function<void()>& show) {
    Seen seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        poll.stop();
        seen.found = true;
        seen.caption = box->windowTitle();
        seen.icon = box->icon();
        seen.boxFormat = box->textFormat();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelFormat = label->textFormat();
            seen.labelText = label->text();
        }
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    show();
    return seen;
}

struct BoxRow {
    const char* name;
    std::function<void(qelv::MessageBoxDialogs&, const QString&)> show;
    const char* caption;
    QMessageBox::Icon icon;
};

const BoxRow kBoxes[] = {
    {"message", [](qelv::MessageBoxDialogs& d, const QString& t) { d.ShowMessage(t); },
     "柯澜箱包网客户端登录", QMessageBox::NoIcon},
    {"notice", [](qelv::MessageBoxDialogs& d, const QString& t) { d.ShowNotice(t); }, "提示",
     QMessageBox::Information},
    {"error", [](qelv::MessageBoxDialogs& d, const QString& t) { d.ShowError(t); },
     "柯澜箱包网客户端登录", QMessageBox::Critical},
};

// Texts come from the service over plain http: markup in them is shown as it stands, and a link
// in them can never be followed.
TEST(MessageBoxes, ShowTheTextAsPlainText) {
    const QString text = QStringLiteral("<b>x</b><a href='file:///etc/passwd'>y</a>");
    qelv::MessageBoxDialogs dialogs;
    for (const BoxRow& row : kBoxes) {
        SCOPED_TRACE(row.name);
        const Seen seen = ShowAndRead([&] { row.show(dialogs, text); });
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.caption, QString::fromUtf8(row.caption));
        EXPECT_EQ(seen.icon, row.icon);
        EXPECT_EQ(seen.boxFormat, Qt::PlainText);
        EXPECT_EQ(seen.labelFormat, Qt::PlainText);
        EXPECT_EQ(seen.labelText, text);
    }
}

}  // namespace
