/*
 * Loads and saves the settings as whole files. A load tries the user's own file and then the
 * earlier locations in order, and the distinction between Missing and Failed decides whether the
 * search goes on. A save writes a temporary file in the same folder, runs the caller's hook on it
 * and only then moves it over the target, so an error before that move leaves the old settings
 * untouched. The base class supplies the paths, the hook and the failure report.
 */
#include "platform/windows/settings_file_windows.h"

#include <windows.h>

#include <string>

#include "core/settings.h"
#include "platform/windows/folders_windows.h"
#include "platform/windows/handles.h"

namespace qelv {

namespace {

// Far more than any settings file; a larger one is not ours.
constexpr LONGLONG kMaxFileSize = 16 * 1024 * 1024;

using ReadResult = SettingsFile::ReadResult;

ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    const win::Handle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        // Only a file that is not there counts as Missing and lets ReadCurrent look elsewhere; a
        // locked or forbidden one is Failed.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                              : ReadResult::Failed;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxFileSize)
        return ReadResult::Failed;
    bytes.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                        &got, nullptr))
            return ReadResult::Failed;
        // The file became shorter after its size was taken; the resize below drops the unread
        // tail.
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return ReadResult::Read;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        // A write that succeeds with zero bytes counts as failure, since the loop would otherwise
        // never end.
        if (!::WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                         &written, nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

// True for a folder as well; false whenever the attributes cannot be read, whatever the reason.
bool Exists(const std::filesystem::path& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class WindowsSettingsFile final : public SettingsFile {
public:
    WindowsSettingsFile(const std::filesystem::path& folder,
                        std::vector<std::filesystem::path> earlierFiles,
                        BeforeReplaceHook beforeReplace)
        : SettingsFile(folder, std::move(beforeReplace)), m_earlierFiles(std::move(earlierFiles)) {}

private:
    void Replace(const std::string& bytes) override {
        wchar_t temp[MAX_PATH] = {};
        // With 0 as the number, the system picks an unused name and creates the file, which is why
        // the open below uses CREATE_ALWAYS and not CREATE_NEW.
        if (!::GetTempFileNameW(Folder().c_str(), L"qlv", 0, temp)) Fail();
        const std::filesystem::path tempPath(temp);
        bool written = false;
        {
            // The handle shares nothing, so it has to be closed at the end of this block before
            // the file can be replaced or moved.
            const win::Handle file(::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
            // Flushed before the move, so that the new name does not come to stand for data still
            // in the cache.
            written = file && WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
        }
        if (!written) {
            ::DeleteFileW(temp);
            Fail();
        }
        // The hook sees the complete, closed file. If it throws, the temporary file is removed and
        // the exception passes on to the caller.
        try {
            RunBeforeReplace(tempPath);
        } catch (...) {
            ::DeleteFileW(temp);
            throw;
        }
        // ReplaceFileW keeps the old file's identity and security; a first save has none.
        const std::filesystem::path target = Path();
        // The move runs when there is no target yet and also when ReplaceFileW fails, so a save
        // fails only if the move does too.
        const bool replaced =
            (Exists(target) && ::ReplaceFileW(target.c_str(), temp, nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
            ::MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!replaced) {
            ::DeleteFileW(temp);
            Fail();
        }
    }

    // The file, or while it is missing the first earlier file that can be read.
    ReadResult ReadCurrent(std::string& bytes) const override {
        const ReadResult own = ReadWholeFile(Path(), bytes);
        // An own file that exists but cannot be read ends the search here, so older settings do
        // not silently take its place.
        if (own != ReadResult::Missing) return own;
        for (const std::filesystem::path& earlier : m_earlierFiles) {
            bytes.clear();
            if (ReadWholeFile(earlier, bytes) == ReadResult::Read) return ReadResult::Read;
        }
        bytes.clear();
        return ReadResult::Missing;
    }

    // In order of preference: the first one read wins.
    std::vector<std::filesystem::path> m_earlierFiles;
};

}  // namespace

std::vector<std::filesystem::path> EarlierSettingsFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path windows = WindowsDirectory();
    if (windows.empty()) return files;
    const std::filesystem::path local = FolderFromEnvironment(L"LOCALAPPDATA");
    // For C:\Windows, relative_path() drops the root and leaves "Windows", giving
    // VirtualStore\Windows under the local folder. Without LOCALAPPDATA only the Windows directory
    // entry remains.
    if (!local.empty())
        files.push_back(local / L"VirtualStore" / windows.relative_path() /
                        std::string(kSettingsFileName));
    files.push_back(windows / std::string(kSettingsFileName));
    return files;
}

std::unique_ptr<SettingsFile> CreateWindowsSettingsFile(
    const std::filesystem::path& folder, std::vector<std::filesystem::path> earlierFiles,
    BeforeReplaceHook beforeReplace) {
    return std::make_unique<WindowsSettingsFile>(folder, std::move(earlierFiles),
                                                 std::move(beforeReplace));
}

std::unique_ptr<SettingsFile> CreateSettingsFile(const std::filesystem::path& folder,
                                                 BeforeReplaceHook beforeReplace) {
    // The earlier locations are worked out once, when the object is created.
    return CreateWindowsSettingsFile(folder, EarlierSettingsFiles(), std::move(beforeReplace));
}

}  // namespace qelv
