#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/ini.h"
#include "core/ports/settings_store.h"

namespace qelv {

// Runs after the new contents are written and flushed, just before they replace the file.
using BeforeReplaceHook = std::function<void(const std::filesystem::path& temporaryFile)>;

// The settings file "Qelv_shoes_login.ini". Nothing is kept open between a load and a save. The
// rules of loading and saving are here; each backend only reads the bytes and puts new ones in
// place.
class SettingsFile {
public:
    virtual ~SettingsFile() = default;

    // The file's full path as the file system names it; only the file name when no folder is
    // known.
    std::filesystem::path Path() const { return m_file; }

    // The file's contents; a missing or unreadable file reads as empty.
    IniFile Load() const;

    // Reads the current file, lets `apply` write into it in memory, and replaces the file at once
    // (temporary file in the same folder, flushed, renamed). A file behind a symbolic link is
    // replaced where the link leads, and the link stays. Creates the folder when missing.
    // Throws SettingsWriteError; the old file then stays whole.
    void Save(const std::function<void(IniFile&)>& apply);

    enum class ReadResult { Read, Missing, Failed };

protected:
    SettingsFile(const std::filesystem::path& folder, BeforeReplaceHook beforeReplace);

    // The bytes the file holds now.
    virtual ReadResult ReadCurrent(std::string& bytes) const = 0;

    // Puts `bytes` in place of the file at once, running RunBeforeReplace on the written
    // temporary file; calls Fail when it cannot, and the old file then stays whole.
    virtual void Replace(const std::string& bytes) = 0;

    void RunBeforeReplace(const std::filesystem::path& temporaryFile) const {
        if (m_beforeReplace) m_beforeReplace(temporaryFile);
    }
    [[noreturn]] void Fail() const { throw SettingsWriteError(m_file); }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    bool m_known;
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
    BeforeReplaceHook m_beforeReplace;
};

// `folder` is the folder as UserConfigFolder gives it, never a GBK text: a path GBK cannot hold
// must still work. Empty means no folder is known, which reads as no file and refuses every save.
std::unique_ptr<SettingsFile> CreateSettingsFile(const std::filesystem::path& folder,
                                                 BeforeReplaceHook beforeReplace = {});

}  // namespace qelv
