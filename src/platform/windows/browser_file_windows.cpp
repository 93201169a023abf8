/*
 * Tells whether a path in GBK bytes names something that exists and is no folder, by asking
 * Windows for its attributes after widening the path; an empty path is refused before any
 * conversion.
 */
#include <windows.h>

#include "platform/browser_file.h"
#include "platform/windows/text_codec.h"

namespace qelv {

namespace {

class WindowsBrowserFiles final : public BrowserFiles {
public:
    bool Exists(std::string_view path) override {
        if (path.empty()) return false;
        const DWORD attributes = ::GetFileAttributesW(win::WideFromGbk(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    std::string_view DialogPattern() const override { return "*.exe"; }
};

}  // namespace

std::unique_ptr<BrowserFiles> CreateBrowserFiles() {
    return std::make_unique<WindowsBrowserFiles>();
}

}  // namespace qelv
