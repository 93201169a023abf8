// A stand-in browser: writes each argument it was given, as the system split its command line,
// in UTF-8 to the file named by QELV_ARGS_FILE, one a line, then "END".
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();
    return out;
}

}  // namespace

int main() {
    wchar_t target[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"QELV_ARGS_FILE", target, MAX_PATH) == 0) return 2;
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (args == nullptr) return 3;
    // Written under another name and renamed, so that a reader never sees half a list.
    const std::wstring temp = std::wstring(target) + L".part";
    FILE* out = _wfopen(temp.c_str(), L"wb");
    if (out == nullptr) return 4;
    for (int i = 1; i < count; ++i) {
        const std::string line = Utf8(args[i]);
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
    }
    std::fputs("END\n", out);
    std::fclose(out);
    ::LocalFree(args);
    return ::MoveFileExW(temp.c_str(), target, MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
