/*
 * Declares the factory that gives callers a codec they own.
 */
#pragma once

#include <memory>

#include "core/ports/text_codec.h"

namespace qelv {

std::unique_ptr<TextCodec> CreateTextCodec();

}  // namespace qelv
