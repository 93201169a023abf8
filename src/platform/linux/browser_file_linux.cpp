#include <sys/stat.h>

#include <QFile>

#include "platform/browser_file.h"
#include "platform/gbk.h"

namespace qelv {

bool BrowserFileExists(std::string_view path) {
    if (path.empty()) return false;
    const QByteArray local = QFile::encodeName(FromGbk(path));
    struct stat info {};
    return ::stat(local.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Executables have no ending here, so every file is shown.
std::string_view BrowserFilePattern() { return "*"; }

}  // namespace qelv
