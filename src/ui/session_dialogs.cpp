/*
 * Stands in front of the real boxes and tests the silent flag at each call, so a switch takes
 * effect from the next call on and leaves a box already open alone.
 */
#include "ui/session_dialogs.h"

#include "ui/message_filter.h"

namespace qelv {

void SessionDialogs::ShowMessage(const QString& text) {
    if (!m_silent) m_boxes->ShowMessage(text);
}

void SessionDialogs::ShowNotice(const QString& text) {
    if (!m_silent) m_boxes->ShowNotice(text);
}

void SessionDialogs::ShowError(const QString& text) {
    if (!m_silent) {
        m_boxes->ShowError(text);
        return;
    }
    // stderr ends up in the desktop's journal: no URL's query goes there.
    QString line = CutUrlQueries(text);
    // Keeps one error on one line: "a\nb" is written as "a b".
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_err << "qelv-login: " << line.toStdString() << '\n';
    m_err.flush();
}

QString SessionDialogs::OpenFile(const QString& title, const QString& filter) {
    return m_silent ? QString() : m_boxes->OpenFile(title, filter);
}

}  // namespace qelv
