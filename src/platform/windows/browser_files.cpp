#include <windows.h>

#include <optional>
#include <string>

#include "platform/backends.h"
#include "platform/windows/text_codec.h"

namespace qelv {

namespace {

bool SameNoCase(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}

// The endings that the system's program search runs through an interpreter.
bool ListedInPathExt(std::wstring_view ending) {
    const DWORD size = ::GetEnvironmentVariableW(L"PATHEXT", nullptr, 0);
    if (size == 0) return false;
    std::wstring list(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(L"PATHEXT", list.data(), size);
    list.resize(length < size ? length : 0);
    std::wstring_view rest = list;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(L';');
        if (SameNoCase(rest.substr(0, semicolon), ending)) return true;
        if (semicolon == std::wstring_view::npos) break;
        rest.remove_prefix(semicolon + 1);
    }
    return false;
}

class WindowsBrowserFiles final : public BrowserFiles {
public:
    bool Exists(std::string_view path) override {
        if (path.empty()) return false;
        // Bytes that are no GBK name no file.
        const std::optional<std::wstring> wide = WideFromGbk(path);
        if (!wide) return false;
        const DWORD attributes = ::GetFileAttributesW(wide->c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    bool IsScript(std::string_view path) override { return BrowserFileIsScript(path); }

    std::string_view DialogPattern() const override { return "*.exe"; }
};

}  // namespace

std::unique_ptr<BrowserFiles> CreateBrowserFiles() {
    return std::make_unique<WindowsBrowserFiles>();
}

bool BrowserFileIsScript(std::string_view path) {
    // Bytes that are no GBK name no file, and the launcher starts none.
    std::optional<std::wstring> converted = WideFromGbk(path);
    if (!converted) return false;
    std::wstring& wide = *converted;
    // The file system drops trailing dots and blanks: "run.cmd." opens run.cmd.
    while (!wide.empty() && (wide.back() == L'.' || wide.back() == L' ')) wide.pop_back();
    const std::wstring_view name = std::wstring_view(wide).substr(wide.find_last_of(L"\\/") + 1);
    // A stream of a file ("run.cmd:x") is never a browser, and how it would be started is unsure.
    if (name.find(L':') != std::wstring_view::npos) return true;
    // Loose on purpose: an ending that only begins with .bat or .cmd counts, and so does one in a
    // folder's name, so that no reading of the name by the process start slips past.
    const std::size_t dot = wide.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    const std::wstring_view ending = std::wstring_view(wide).substr(dot);
    if (StartsWithNoCase(ending, L".bat") || StartsWithNoCase(ending, L".cmd")) return true;
    if (name.find(L'.') == std::wstring_view::npos) return false;
    if (SameNoCase(ending, L".exe") || SameNoCase(ending, L".com")) return false;
    return ListedInPathExt(ending);
}

}  // namespace qelv
