#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/ini.h"

namespace qelv {

// "Unable to write to <path>" (GBK); the file on disk is as it was before the save.
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings file "Qelv_shoes_login.ini". Nothing is kept open between a load and a save.
class SettingsFile {
public:
    virtual ~SettingsFile() = default;

    // The file's full path (GBK), as messages show it.
    virtual std::string Path() const = 0;

    // The file's contents; a missing or unreadable file reads as empty.
    virtual IniFile Load() const = 0;

    // Reads the current file, lets `apply` write into it in memory, and replaces the file at once
    // (temporary file in the same folder, flushed, renamed). Creates the folder when missing.
    // Throws SettingsWriteError; the old file then stays whole.
    virtual void Save(const std::function<void(IniFile&)>& apply) = 0;
};

// Runs after the new contents are written and flushed, just before they replace the file.
using BeforeReplaceHook = std::function<void(const std::filesystem::path& temporaryFile)>;

// `windowsDir` is the folder as GetWindowsDir gives it (GBK); empty means no folder is known,
// which reads as no file and refuses every save.
std::unique_ptr<SettingsFile> CreateSettingsFile(std::string_view windowsDir,
                                                 BeforeReplaceHook beforeReplace = {});

}  // namespace qelv
