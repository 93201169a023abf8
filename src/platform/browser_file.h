/*
 * Declares the factory that hands its caller an owned BrowserFiles.
 */
#pragma once

#include <memory>

#include "core/ports/browser_files.h"

namespace qelv {

std::unique_ptr<BrowserFiles> CreateBrowserFiles();

}  // namespace qelv
