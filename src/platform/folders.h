#pragma once

#include <filesystem>

namespace qelv {

// The user's own folders for this client, as the file system names them; the one place that
// resolves them. None is created here; each is empty when no home is known.

// Where the settings file lives.
std::filesystem::path UserConfigFolder();

// Where the client's data lives, such as the password key.
std::filesystem::path UserDataFolder();

// The running program's own file, known before any Qt object is made; empty where the system does
// not tell.
std::filesystem::path ProgramFile();

// The folder the running program is in (the web plugin is looked for from there).
inline std::filesystem::path ProgramFolder() { return ProgramFile().parent_path(); }

}  // namespace qelv
