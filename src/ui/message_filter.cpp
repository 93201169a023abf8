/*
 * Stands in front of Qt's earlier message handler and hands each message on to it with the text
 * cut by CutUrlQueries.
 */
#include "ui/message_filter.h"

#include <QtGlobal>
#include <atomic>

namespace qelv {
namespace {

// Atomic, as Qt calls the handler on whichever thread logs.
std::atomic<QtMessageHandler> g_next{nullptr};

void FilterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QtMessageHandler next = g_next.load();
    if (next != nullptr) next(type, context, CutUrlQueries(message));
}

}  // namespace

QString CutUrlQueries(const QString& text) {
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme < 0) return text;
    const qsizetype query = text.indexOf(QLatin1Char('?'), scheme);
    if (query < 0) return text;
    return text.left(query);
}

void InstallMessageFilter() {
    const QtMessageHandler previous = qInstallMessageHandler(&FilterMessage);
    // A second call must not make the filter hand messages to itself.
    if (previous != &FilterMessage) g_next = previous;
}

}  // namespace qelv
