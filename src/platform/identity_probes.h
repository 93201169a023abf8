#pragma once

#include <memory>

#include "core/ports/identity_probes.h"

namespace qelv {

// The backend of this platform.
std::unique_ptr<IdentityProbes> CreateIdentityProbes();

}  // namespace qelv
