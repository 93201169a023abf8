#include "ui/message_box_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/titles.h"

namespace qelv {

namespace {

void Box(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    // Many texts come from the service over plain http: markup in them must not become a link.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void MessageBoxDialogs::ShowMessage(const QString& text) {
    Box(QMessageBox::NoIcon, ApplicationTitle(), text);
}

void MessageBoxDialogs::ShowNotice(const QString& text) {
    Box(QMessageBox::Information, QStringLiteral("提示"), text);
}

void MessageBoxDialogs::ShowError(const QString& text) {
    Box(QMessageBox::Critical, ApplicationTitle(), text);
}

QString MessageBoxDialogs::OpenFile(const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
}

}  // namespace qelv
