/*
 * Declares the factory that hands its caller an owned BrowserLauncher.
 */
#pragma once

#include <memory>

#include "core/ports/browser_launcher.h"

namespace qelv {

std::unique_ptr<BrowserLauncher> CreateBrowserLauncher();

}  // namespace qelv
