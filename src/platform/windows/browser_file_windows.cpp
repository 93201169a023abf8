#include <windows.h>

#include "platform/browser_file.h"
#include "platform/windows/text_codec.h"

namespace qelv {

bool BrowserFileExists(std::string_view path) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(win::WideFromGbk(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string_view BrowserFilePattern() { return "*.exe"; }

}  // namespace qelv
