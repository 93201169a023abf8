#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qelv {

// Text for a person at a terminal, which speaks UTF-8 (or, on Windows, wide characters).

// Writes one line of UTF-8 text to standard output; false when it could not be written.
bool PrintConsoleLine(std::string_view utf8);

// GBK bytes as UTF-8; bytes that are no GBK are kept as they are.
std::string ConsoleTextFromGbk(std::string_view gbk);

// A path as UTF-8 text (on Linux its bytes as the file system names them).
std::string ConsoleTextFromPath(const std::filesystem::path& path);

// Text for the person who started a windowed program (its version, its usage, a refused option):
// on the terminal or pipe that started it, else, on Windows where a windowed program usually has
// none, in a message box with the caption. False when it reached neither.
bool ShowProgramText(std::string_view utf8, std::string_view utf8Caption, bool error);

}  // namespace qelv
