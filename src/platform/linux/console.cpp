/*
 * Writes UTF-8 text unconverted to the standard streams and turns GBK text and paths into strings
 * for them.
 */
#include <cstdio>
#include <optional>

#include "platform/console.h"
#include "platform/linux/text_codec.h"

namespace qelv {

bool PrintConsoleLine(std::string_view utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size() &&
           std::fputc('\n', stdout) != EOF;
}

// Flushed at once, so a write error that buffering would hide shows in the result.
bool ShowProgramText(std::string_view utf8, std::string_view, bool error) {
    std::FILE* out = error ? stderr : stdout;
    return std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size() && std::fflush(out) == 0;
}

std::string ConsoleTextFromGbk(std::string_view gbk) {
    const std::optional<std::string> utf8 = Utf8FromGbk(gbk);
    // Text that cannot be converted is passed on as its raw bytes rather than dropped.
    return utf8 ? *utf8 : std::string(gbk);
}

std::string ConsoleTextFromPath(const std::filesystem::path& path) { return path.native(); }

}  // namespace qelv
