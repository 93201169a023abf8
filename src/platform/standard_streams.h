#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qelv {

// The program's own standard input and output as bytes, unbuffered and untranslated (no text
// mode on Windows), for a program that speaks over them with the process that started it.

// Exactly `count` bytes, appended to `into`; false at the end of the input or on an error.
bool ReadStandardInput(std::size_t count, std::string& into);
// All of `bytes`; false when the reader has gone.
bool WriteStandardOutput(std::string_view bytes);

}  // namespace qelv
