#pragma once

#include <filesystem>
#include <memory>

#include "core/ports/password_store.h"

namespace qelv {

// The key lives in the user's data folder for this program.
std::unique_ptr<PasswordStore> CreatePasswordStore();
// The key lives in `keyFolder` (made with mode 0700 when missing).
std::unique_ptr<PasswordStore> CreatePasswordStore(const std::filesystem::path& keyFolder);

}  // namespace qelv
