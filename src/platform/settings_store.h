#pragma once

#include <filesystem>
#include <memory>

#include "core/ports/password_store.h"
#include "core/ports/settings_store.h"
#include "platform/settings_file.h"

namespace qelv {

// The store of the settings file in `folder` (as the file system names it; empty: no folder is
// known, which reads as no file and refuses every save), its password kept through `passwords`.
std::unique_ptr<SettingsStore> CreateSettingsStore(const std::filesystem::path& folder,
                                                   std::shared_ptr<PasswordStore> passwords,
                                                   BeforeReplaceHook beforeReplace = {});

}  // namespace qelv
