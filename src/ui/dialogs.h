#pragma once

#include <QString>

namespace qelv {

// The open-file dialog's design values (used by the browser list).
struct OpenDialog {
    QString filter;
};

// Every message box and file dialog of the window goes through this, so tests can record them
// instead of blocking on a modal box.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Plain box: the text, the application title as caption, one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // Information box captioned "提示", one OK button.
    virtual void ShowNotice(const QString& text) = 0;
    // Error box captioned with the application title; the text arrives finished (see
    // ErrorReportText).
    virtual void ShowError(const QString& text) = 0;
    // A file to open; empty when the user cancels. filter is in Qt's form: "Name (*.ext)".
    virtual QString OpenFile(const QString& title, const QString& filter) = 0;
};

}  // namespace qelv
