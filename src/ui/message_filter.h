#pragma once

#include <QString>

namespace qelv {

// The text with every URL in it cut at its "?", and the rest of the text dropped with it: a
// query may hold the password, a check-pass request or a signed login, and printed in full
// (with blanks decoded) there is no telling where it ends.
QString CutUrlQueries(const QString& text);

// Puts a handler before Qt's message output that passes each message on with its URLs cut:
// Qt prints the address it failed to open, and stderr ends up in the desktop's journal.
void InstallMessageFilter();

}  // namespace qelv
