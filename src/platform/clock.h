/*
 * Declares the factory that hands its caller an owned Clock.
 */
#pragma once

#include <memory>

#include "core/ports/clock.h"

namespace qelv {

std::unique_ptr<Clock> CreateClock();

}  // namespace qelv
