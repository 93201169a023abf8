#include "platform/windows/settings_file.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "core/settings.h"
#include "platform/windows/folders.h"
#include "platform/windows/handles.h"

namespace qelv {

namespace {

// Far more than any settings file; a larger one is not ours.
constexpr LONGLONG kMaxFileSize = 16 * 1024 * 1024;

using ReadResult = SettingsFile::ReadResult;

constexpr std::string_view kTakenOverText =
    "The settings file of an earlier build was taken over into Qelv_shoes_login.ini. While this "
    "file is here, it is not read again.\r\n";

ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    const win::Handle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return ReadResult::Missing;
        // A folder of that name holds no settings, and must not block every save.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                   ? ReadResult::Missing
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
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return ReadResult::Read;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                         &written, nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

bool Exists(const std::filesystem::path& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

FileMoves SystemMovesWhereUnset(FileMoves moves) {
    if (!moves.replace)
        moves.replace = [](const wchar_t* replaced, const wchar_t* replacement,
                           const wchar_t* backup) {
            return ::ReplaceFileW(replaced, replacement, backup, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                  nullptr, nullptr) != FALSE;
        };
    if (!moves.move)
        moves.move = [](const wchar_t* from, const wchar_t* to) {
            return ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                   FALSE;
        };
    return moves;
}

class WindowsSettingsFile final : public SettingsFile {
public:
    WindowsSettingsFile(const std::filesystem::path& folder,
                        std::vector<std::filesystem::path> earlierFiles,
                        BeforeReplaceHook beforeReplace, FileMoves moves)
        : SettingsFile(folder, std::move(beforeReplace)),
          m_earlierFiles(std::move(earlierFiles)),
          m_moves(SystemMovesWhereUnset(std::move(moves))) {}

private:
    void Replace(const std::string& bytes) override {
        // A new name of its own beside the file. Not GetTempFileNameW: it writes into a buffer of
        // MAX_PATH and a longer folder overran it.
        std::filesystem::path tempPath;
        bool written = false;
        {
            win::Handle file;
            for (int attempt = 0; attempt < 100 && !file; ++attempt) {
                tempPath = Path();
                tempPath += L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(attempt) + L".tmp";
                file.reset(::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
                if (!file && ::GetLastError() != ERROR_FILE_EXISTS) break;
            }
            written = file && WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
        }
        const wchar_t* temp = tempPath.c_str();
        if (!written) {
            ::DeleteFileW(temp);
            Fail();
        }
        try {
            RunBeforeReplace(tempPath);
        } catch (...) {
            ::DeleteFileW(temp);
            throw;
        }
        const std::filesystem::path target = Path();
        const std::filesystem::path backup = Backup();
        // ReplaceFileW keeps the old file's identity and security; a first save has none. Without
        // a backup name, a replace that fails half-way may leave the old file nowhere.
        const bool hadFile = Exists(target);
        if (hadFile) ::DeleteFileW(backup.c_str());
        if ((hadFile && m_moves.replace(target.c_str(), temp, backup.c_str())) ||
            m_moves.move(temp, target.c_str())) {
            ::DeleteFileW(backup.c_str());
            MarkTakenOver();
            return;
        }
        // The old file is still in place, or under the backup name: put it back. Until it is back,
        // the new file is not deleted either, and the next load reads the backup.
        const bool oldInPlace =
            Exists(target) || (Exists(backup) && m_moves.move(backup.c_str(), target.c_str()));
        if (oldInPlace || (!hadFile && !Exists(backup))) {
            ::DeleteFileW(temp);
            ::DeleteFileW(backup.c_str());
        }
        Fail();
    }

    // The file; while it is missing, the backup of a failed save, then the first earlier file
    // that exists. One that exists but cannot be read is not passed over: a save would then drop
    // its keys for good.
    ReadResult ReadCurrent(std::string& bytes) const override {
        const ReadResult own = ReadWholeFile(Path(), bytes);
        if (own != ReadResult::Missing) return own;
        bytes.clear();
        const ReadResult backup = ReadWholeFile(Backup(), bytes);
        if (backup != ReadResult::Missing) return backup;
        if (Exists(TakenOverMark())) return ReadResult::Missing;
        for (const std::filesystem::path& earlier : m_earlierFiles) {
            bytes.clear();
            const ReadResult result = ReadWholeFile(earlier, bytes);
            if (result != ReadResult::Missing) return result;
        }
        bytes.clear();
        return ReadResult::Missing;
    }

    // Once the user's own file is in place, an earlier build's file has been taken over (or was
    // never needed): a user who deletes the settings then starts clean instead of getting the
    // earlier ones back, remembered password and all. Marked only after a save that put the file
    // in place, so a first save that fails leaves the earlier file to the next start. A mark that
    // cannot be written costs only that.
    void MarkTakenOver() const {
        const std::filesystem::path mark = TakenOverMark();
        if (Exists(mark)) return;
        bool earlierExists = false;
        for (const std::filesystem::path& earlier : m_earlierFiles)
            earlierExists = earlierExists || Exists(earlier);
        if (!earlierExists) return;
        const win::Handle file(::CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) WriteAll(file.get(), kTakenOverText);
    }

    std::filesystem::path TakenOverMark() const {
        std::filesystem::path mark = Path();
        mark += L".taken-over";
        return mark;
    }

    std::filesystem::path Backup() const {
        std::filesystem::path backup = Path();
        backup += L".bak";
        return backup;
    }

    std::vector<std::filesystem::path> m_earlierFiles;
    FileMoves m_moves;
};

}  // namespace

std::vector<std::filesystem::path> EarlierSettingsFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path windows = WindowsDirectory();
    if (windows.empty()) return files;
    const std::filesystem::path local = FolderFromEnvironment(L"LOCALAPPDATA");
    if (!local.empty())
        files.push_back(local / L"VirtualStore" / windows.relative_path() /
                        std::string(kSettingsFileName));
    files.push_back(windows / std::string(kSettingsFileName));
    return files;
}

std::unique_ptr<SettingsFile> CreateWindowsSettingsFile(
    const std::filesystem::path& folder, std::vector<std::filesystem::path> earlierFiles,
    BeforeReplaceHook beforeReplace, FileMoves moves) {
    return std::make_unique<WindowsSettingsFile>(folder, std::move(earlierFiles),
                                                 std::move(beforeReplace), std::move(moves));
}

std::unique_ptr<SettingsFile> CreateSettingsFile(const std::filesystem::path& folder,
                                                 BeforeReplaceHook beforeReplace) {
    return CreateWindowsSettingsFile(folder, EarlierSettingsFiles(), std::move(beforeReplace));
}

}  // namespace qelv
