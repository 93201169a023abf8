#pragma once

#include <QString>
#include <memory>
#include <ostream>

#include "ui/dialogs.h"

namespace qelv {

// The window's boxes, until the session ends or is about to: then no box can be answered, and
// one would hold the program open. While silenced an error goes to `err` as one line and a file
// dialog gives no file; messages and notices are dropped.
class SessionDialogs final : public Dialogs {
public:
    SessionDialogs(std::shared_ptr<Dialogs> boxes, std::ostream& err)
        : m_boxes(std::move(boxes)), m_err(err) {}

    void SetSilent(bool silent) { m_silent = silent; }
    bool Silent() const { return m_silent; }

    void ShowMessage(const QString& text) override;
    void ShowNotice(const QString& text) override;
    void ShowError(const QString& text) override;
    QString OpenFile(const QString& title, const QString& filter) override;

private:
    std::shared_ptr<Dialogs> m_boxes;
    std::ostream& m_err;
    bool m_silent = false;
};

}  // namespace qelv
