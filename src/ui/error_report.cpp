/*
 * Makes error texts presentable, choosing the decoding of exception bytes and closing the message.
 */
#include "ui/error_report.h"

#include <QUtf8StringView>

#include "ui/gbk.h"

namespace qelv {

QString ErrorReportText(const QString& message) {
    // "Failed" gains a dot; "Failed!" does not, since "!" sorts before ".".
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

QString ExceptionText(const std::exception& error) {
    const std::string_view what = error.what();
    if (QUtf8StringView(what).isValidUtf8()) return QString::fromUtf8(what.data(), what.size());
    return FromGbk(what);
}

}  // namespace qelv
