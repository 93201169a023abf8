#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/ini.h"

namespace qelv {

// "Unable to write to <path>"; the file on disk is as it was before the save. what() holds the
// path in UTF-8 (on Linux the bytes as the file system names them); path() is for messages that
// convert it themselves.
class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(std::filesystem::path file)
        : std::runtime_error("Unable to write to " +
                             std::string(reinterpret_cast<const char*>(file.u8string().c_str()))),
          m_file(std::move(file)) {}

    const std::filesystem::path& path() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// The settings file "Qelv_shoes_login.ini". Nothing is kept open between a load and a save.
class SettingsFile {
public:
    virtual ~SettingsFile() = default;

    // The file's full path as the file system names it; only the file name when no folder is
    // known.
    virtual std::filesystem::path Path() const = 0;

    // The file's contents; a missing or unreadable file reads as empty.
    virtual IniFile Load() const = 0;

    // Reads the current file, lets `apply` write into it in memory, and replaces the file at once
    // (temporary file in the same folder, flushed, renamed). Creates the folder when missing.
    // Throws SettingsWriteError; the old file then stays whole.
    virtual void Save(const std::function<void(IniFile&)>& apply) = 0;
};

// Runs after the new contents are written and flushed, just before they replace the file.
using BeforeReplaceHook = std::function<void(const std::filesystem::path& temporaryFile)>;

// `folder` is the folder as SettingsFolder gives it, never a GBK text: a path GBK cannot hold
// must still work. Empty means no folder is known, which reads as no file and refuses every save.
std::unique_ptr<SettingsFile> CreateSettingsFile(const std::filesystem::path& folder,
                                                 BeforeReplaceHook beforeReplace = {});

}  // namespace qelv
