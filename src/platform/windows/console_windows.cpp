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
        const int length = static_cast<int>(utf8.size());
        const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
        if (size > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
        wide += L"\r\n";
        DWORD written = 0;
        return ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written,
                               nullptr) != 0;
    }
    return std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size() &&
           std::fputc('\n', stdout) != EOF;
}

std::string ConsoleTextFromGbk(std::string_view gbk) {
    if (gbk.empty()) return {};
    // Checked first: the wide form turns bytes that are no GBK into replacement characters.
    const int strict = ::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(),
                                             static_cast<int>(gbk.size()), nullptr, 0);
    if (strict <= 0) return std::string(gbk);
    return win::Utf8FromWide(win::WideFromGbk(gbk));
}

std::string ConsoleTextFromPath(const std::filesystem::path& path) {
    return win::Utf8FromWide(path.native());
}

}  // namespace qelv
