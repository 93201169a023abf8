#pragma once

#include <filesystem>
#include <string>

namespace qelv {

// The user's folders. None is created here; each is empty when no home is known.

// The user's home folder: HOME when it is an absolute path, else the home of the real user's
// passwd entry.
std::string HomeFolder();

// The client's folder of settings: XDG_CONFIG_HOME/qelv when that is an absolute path, else
// ~/.config/qelv.
std::filesystem::path UserConfigFolder();

// The client's folder of data, such as the password key: XDG_DATA_HOME/qelv when that is an
// absolute path, else ~/.local/share/qelv.
std::filesystem::path UserDataFolder();

}  // namespace qelv
