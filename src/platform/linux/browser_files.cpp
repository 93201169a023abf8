#include <sys/stat.h>

#include "platform/backends.h"
#include "platform/linux/text_codec.h"

namespace qelv {

namespace {

class LinuxBrowserFiles final : public BrowserFiles {
public:
    bool Exists(std::string_view path) override {
        // A zero byte would end the name early and ask about another file.
        if (path.empty() || path.find('\0') != path.npos) return false;
        // Bytes that are no GBK name no file.
        const std::optional<std::string> local = Utf8FromGbk(path);
        if (!local) return false;
        struct stat info {};
        return ::stat(local->c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }

    bool IsScript(std::string_view path) override { return BrowserFileIsScript(path); }

    // Executables have no ending here, so every file is shown.
    std::string_view DialogPattern() const override { return "*"; }
};

}  // namespace

std::unique_ptr<BrowserFiles> CreateBrowserFiles() { return std::make_unique<LinuxBrowserFiles>(); }

// exec hands a script's interpreter the URL as one argument; no shell reads it.
bool BrowserFileIsScript(std::string_view) { return false; }

}  // namespace qelv
