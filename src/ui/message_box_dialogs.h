#pragma once

#include "ui/dialogs.h"

namespace qelv {

// The real boxes: QMessageBox and QFileDialog over the active window.
class MessageBoxDialogs : public Dialogs {
public:
    void ShowMessage(const QString& text) override;
    void ShowNotice(const QString& text) override;
    void ShowError(const QString& text) override;
    QString OpenFile(const QString& title, const QString& filter) override;
};

}  // namespace qelv
