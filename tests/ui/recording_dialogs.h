#pragma once

#include <QString>
#include <QStringList>

#include "ui/dialogs.h"

// Records every box instead of showing it, so no test ever waits on a modal box.
class RecordingDialogs : public qelv::Dialogs {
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
