#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/settings_file.h"

namespace qelv {

// The two calls that put a new file in place, ReplaceFileW (without merge errors) and MoveFileExW
// (replacing, written through); each reports failure by false and the thread's last error. Tests
// stand in for them to make them fail as the system documents.
struct FileMoves {
    std::function<bool(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup)>
        replace;
    std::function<bool(const wchar_t* from, const wchar_t* to)> move;
};

// The per-user settings file in `folder`. While it does not exist, the backup a failed save left
// stands in for it, else the first of `earlierFiles` that exists, for loading and as the base of
// the next save: the file an earlier build kept in the Windows directory is taken over once. One
// of them that exists but cannot be read refuses the save, as the file itself does. The first save
// that puts the file in place while an earlier one exists leaves a mark beside it, and from then
// on the earlier files are not read: settings the user deletes stay deleted.
std::unique_ptr<SettingsFile> CreateWindowsSettingsFile(
    const std::filesystem::path& folder, std::vector<std::filesystem::path> earlierFiles,
    BeforeReplaceHook beforeReplace = {}, FileMoves moves = {});

// Where earlier builds left the file: the per-user copy Windows made of it when the program could
// not write the Windows directory (read first, as the program saw it), then the Windows directory.
std::vector<std::filesystem::path> EarlierSettingsFiles();

}  // namespace qelv
