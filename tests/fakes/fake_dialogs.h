#pragma once

#include <QString>
#include <QStringList>

#include "ui/dialogs.h"

namespace qelv::test {

// Records every box instead of showing it, so no test ever waits on a modal box. The window's
// port, so only the window tests have it.
class RecordingDialogs : public Dialogs {
public:
    void ShowMessage(const QString& text) override { boxes << QStringLiteral("message:") + text; }
    void ShowNotice(const QString& text) override { boxes << QStringLiteral("notice:") + text; }
    void ShowError(const QString& text) override { boxes << QStringLiteral("error:") + text; }
    QString OpenFile(const QString& title, const QString& filter) override {
        boxes << QStringLiteral("open:") + title + QLatin1Char('|') + filter;
        return openAnswer;
    }

    QStringList boxes;
    QString openAnswer;
};

}  // namespace qelv::test
