#pragma once

#include <filesystem>
#include <string>

#include "platform/folders.h"

namespace qelv {

// The user's folders. None is created here; each is empty when no home is known.

// The user's home folder: HOME when it is an absolute path, else the home of the real user's
// passwd entry.
std::string HomeFolder();

// UserConfigFolder: XDG_CONFIG_HOME/qelv when that is an absolute path, else ~/.config/qelv.
// UserDataFolder: XDG_DATA_HOME/qelv when that is an absolute path, else ~/.local/share/qelv.

}  // namespace qelv
