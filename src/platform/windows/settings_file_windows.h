#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/settings_file.h"

namespace qelv {

// The per-user settings file in `folder`. While it does not exist, the first of `earlierFiles`
// that exists stands in for it, for loading and as the base of the first save: the file an
// earlier build kept in the Windows directory is taken over once.
std::unique_ptr<SettingsFile> CreateWindowsSettingsFile(
    const std::filesystem::path& folder, std::vector<std::filesystem::path> earlierFiles,
    BeforeReplaceHook beforeReplace = {});

// Where earlier builds left the file: the per-user copy Windows made of it when the program could
// not write the Windows directory (read first, as the program saw it), then the Windows directory.
std::vector<std::filesystem::path> EarlierSettingsFiles();

}  // namespace qelv
