// Prints what the client would send about this machine: the diagnostics box's five lines, the
// machine type and the settings file's path. Reads the settings file, never writes it.
//
// Output is UTF-8 text (on a Windows console, wide characters). A GBK text that does not convert
// is printed as its bytes.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/client_state.h"
#include "core/identity.h"
#include "core/settings.h"
#include "platform/identity.h"
#include "platform/settings_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

#ifdef _WIN32

std::wstring Widen(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int size =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), size);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

// One line of UTF-8 text: on a console as wide characters, else as its bytes.
void PrintLine(const std::string& utf8) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode)) {
        const std::wstring wide = Widen(CP_UTF8, utf8) + L"\r\n";
        DWORD written = 0;
        ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputs("\n", stdout);
}

std::string GbkToUtf8(std::string_view gbk) {
    const std::wstring wide = Widen(936, gbk);
    return wide.empty() ? std::string(gbk) : Utf8(wide);
}

std::string PathText(const std::filesystem::path& path) { return Utf8(path.native()); }

#else

void PrintLine(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

std::string GbkToUtf8(std::string_view gbk) {
    const bool ascii = std::all_of(gbk.begin(), gbk.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::string(gbk);
    const iconv_t codec = ::iconv_open("UTF-8", "GBK");
    if (codec == reinterpret_cast<iconv_t>(-1)) return std::string(gbk);
    std::string in(gbk);
    std::string out(in.size() * 2 + 4, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = ::iconv(codec, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(codec);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::string(gbk);
    out.resize(out.size() - outLeft);
    return out;
}

std::string PathText(const std::filesystem::path& path) { return path.native(); }

#endif

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return qelv::DateTimeText(local);
}

int Run() {
    const std::unique_ptr<qelv::IdentityProbes> probes = qelv::MakeIdentityProbes();
    const std::unique_ptr<qelv::SettingsFile> file =
        qelv::CreateSettingsFile(probes->SettingsFolder());

    // The stored GUID and time when the file has them, else new ones, as the window takes them.
    qelv::SettingsForm form;
    qelv::ClientState state;
    qelv::LoadHooks hooks;
    hooks.recoverPassword = [](std::string_view) { return std::string(); };
    hooks.newGuidText = [&probes] { return probes->NewGuidText(); };
    hooks.nowText = NowText;
    for (const qelv::SettingsError& error : qelv::LoadSettings(file->Load(), form, state, hooks))
        std::fprintf(stderr, "settings: %s\n", GbkToUtf8(error.message).c_str());

    const std::string pcId = qelv::ComposePcId(state.pcGuid, state.pcTime, *probes);
    std::string text = qelv::DiagnosticsText(pcId, *probes);
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("\r\n", start);
        PrintLine(GbkToUtf8(std::string_view(text).substr(start, end - start)));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    PrintLine("PcType:" + qelv::MachineTypeText(*probes));
    PrintLine("Settings:" + PathText(file->Path()));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main() {
    try {
        return Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qelv-diag: %s\n", error.what());
        return 1;
    }
}
