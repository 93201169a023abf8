#include "platform/windows/folders.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <string>

namespace qelv {
namespace {

// The variable's folder, else the known folder it names, with "qelv" beneath it.
std::filesystem::path ClientFolder(const wchar_t* variable, REFKNOWNFOLDERID known) {
    std::filesystem::path base = FolderFromEnvironment(variable);
    if (base.empty()) {
        PWSTR path = nullptr;
        if (SUCCEEDED(::SHGetKnownFolderPath(known, 0, nullptr, &path))) base = path;
        ::CoTaskMemFree(path);
    }
    if (base.empty()) return {};
    return base / L"qelv";
}

}  // namespace

std::filesystem::path WindowsDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const UINT length = ::GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length);
    }
}

std::filesystem::path FolderFromEnvironment(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return {};
    value.resize(length);
    const std::filesystem::path folder(value);
    // A relative value would put the files wherever the program happens to be started.
    if (!folder.is_absolute()) return {};
    return folder;
}

// Per user, roaming with the user's profile: the settings travel with the user, as their own.
std::filesystem::path UserConfigFolder() {
    return ClientFolder(L"APPDATA", FOLDERID_RoamingAppData);
}

std::filesystem::path UserDataFolder() {
    return ClientFolder(L"LOCALAPPDATA", FOLDERID_LocalAppData);
}

std::filesystem::path ProgramFile() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A full buffer may hold a cut name.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace qelv
