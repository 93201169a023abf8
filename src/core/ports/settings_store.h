#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/client_state.h"
#include "core/settings.h"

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

// The settings file "Qelv_shoes_login.ini" with its key layout and the protection of the
// remembered password. A problem with one value costs only that value: it comes back in the list
// and the load or save goes on.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The file's full path as the file system names it; only the file name when no folder is
    // known.
    virtual std::filesystem::path Path() const = 0;

    // Reads the file once: the form's values, the stored identity and the problems met. A
    // missing or unreadable file reads as empty.
    virtual SettingsSnapshot Load() = 0;

    // Writes the keys of the close over the file as it is now, replacing it at once; with
    // `keepStoredUser` the stored user name stays as it was. Throws SettingsWriteError when the
    // file cannot be written; the old file then stays whole.
    virtual std::vector<SettingsError> Save(const SettingsForm& form, const ClientState& state,
                                            bool keepStoredUser) = 0;
};

}  // namespace qelv
