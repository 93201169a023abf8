/*
 * Declares the factory that hands its caller an owned ChildProcesses.
 */
#pragma once

#include <memory>

#include "core/ports/child_process.h"

namespace qelv {

std::unique_ptr<ChildProcesses> CreateChildProcesses();

}  // namespace qelv
