#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "core/argv_quoting.h"
#include "core/pages.h"
#include "platform/backends.h"
#include "platform/windows/handles.h"
#include "platform/windows/text_codec.h"

namespace qelv {
namespace {

class WindowsBrowserLauncher final : public BrowserLauncher {
public:
    bool OpenInDefaultBrowser(std::string_view url) override {
        if (!IsWebUrl(url)) return false;
        // Bytes that are no GBK are refused, as on Linux: a stand-in would open another page.
        const std::optional<std::wstring> target = WideFromGbk(url);
        if (!target) return false;
        const auto result = reinterpret_cast<INT_PTR>(
            ::ShellExecuteW(nullptr, L"open", target->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    }

    bool StartBrowser(std::string_view executable, std::string_view url) override {
        if (!IsWebUrl(url) || executable.empty()) return false;
        // cmd.exe would run "&..." in the URL as commands; no quoting holds for every byte there.
        if (BrowserFileIsScript(executable)) return false;
        const std::optional<std::wstring> program = WideFromGbk(executable);
        const std::optional<std::wstring> target = WideFromGbk(url);
        if (!program || !target) return false;
        const std::wstring quotedProgram = QuoteProgramName(*program);
        if (quotedProgram.empty()) return false;
        // The URL is one argument whatever blanks or quotes it holds.
        const std::wstring line = quotedProgram + L" " + QuoteArgument(*target);
        std::vector<wchar_t> writable(line.begin(), line.end());
        writable.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // The program is named exactly: no search along PATH, no shell.
        if (!::CreateProcessW(program->c_str(), writable.data(), nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, &startup, &process))
            return false;
        const win::Handle processHandle(process.hProcess);
        const win::Handle threadHandle(process.hThread);
        return true;
    }
};

}  // namespace

std::unique_ptr<BrowserLauncher> CreateBrowserLauncher() {
    return std::make_unique<WindowsBrowserLauncher>();
}

}  // namespace qelv
