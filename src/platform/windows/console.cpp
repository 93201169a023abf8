#include <windows.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/windows/text_codec.h"

namespace qelv {

bool PrintConsoleLine(std::string_view utf8) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // A console shows wide characters whatever its code page; a pipe or file gets UTF-8 bytes.
    if (out != INVALID_HANDLE_VALUE && out != nullptr && ::GetConsoleMode(out, &mode)) {
        std::wstring wide = WideFromUtf8(utf8);
        wide += L"\r\n";
        DWORD written = 0;
        return ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written,
                               nullptr) != 0;
    }
    return std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size() &&
           std::fputc('\n', stdout) != EOF;
}

namespace {

bool WriteText(HANDLE out, std::string_view utf8) {
    DWORD mode = 0;
    DWORD written = 0;
    if (::GetConsoleMode(out, &mode)) {
        std::wstring wide = WideFromUtf8(utf8);
        for (std::size_t at = 0; (at = wide.find(L'\n', at)) != std::wstring::npos; at += 2)
            wide.insert(at, 1, L'\r');
        return ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written,
                               nullptr) != 0;
    }
    return ::WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) &&
           written == utf8.size();
}

}  // namespace

bool ShowProgramText(std::string_view utf8, std::string_view utf8Caption, bool error) {
    // A windowed program has standard handles only when its starter passed them (a pipe, a file,
    // a console program that waits for it); else it may borrow the console of the one that
    // started it, and with none at all the text goes into a box.
    const HANDLE out = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (out != INVALID_HANDLE_VALUE && out != nullptr) return WriteText(out, utf8);
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            const bool written = WriteText(console, utf8);
            ::CloseHandle(console);
            if (written) return true;
        }
    }
    const std::wstring text = WideFromUtf8(utf8);
    const std::wstring caption = WideFromUtf8(utf8Caption);
    return ::MessageBoxW(nullptr, text.c_str(), caption.c_str(),
                         MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION)) != 0;
}

std::string ConsoleTextFromGbk(std::string_view gbk) {
    const std::optional<std::wstring> wide = WideFromGbk(gbk);
    return wide ? Utf8FromWide(*wide) : std::string(gbk);
}

std::string ConsoleTextFromPath(const std::filesystem::path& path) {
    return Utf8FromWide(path.native());
}

}  // namespace qelv
