#pragma once

#include <QString>
#include <exception>

namespace qelv {

// The text of the error box: a "." is added when the last character sorts after ".".
QString ErrorReportText(const QString& message);

// An exception's message: UTF-8 when it is valid UTF-8, else GBK (texts of the core).
QString ExceptionText(const std::exception& error);

}  // namespace qelv
