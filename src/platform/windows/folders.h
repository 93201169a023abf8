#pragma once

#include <filesystem>

#include "platform/folders.h"

namespace qelv {

// The Windows directory as the file system names it; empty on failure.
std::filesystem::path WindowsDirectory();

// An absolute folder from an environment variable; empty when unset or relative.
std::filesystem::path FolderFromEnvironment(const wchar_t* name);

}  // namespace qelv
