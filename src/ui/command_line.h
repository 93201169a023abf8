#pragma once

#include <string>
#include <vector>

namespace qelv {

// What the command line asks for. Read before anything needs a display, so --version and --help
// work without one.
struct CommandLine {
    // Renderer: the announcement's renderer, which the program starts itself (kRendererOption as
    // its one argument); not for people, and not in the usage.
    enum class Action { Run, Version, Help, Error, Renderer };
    Action action = Action::Run;
    // The program's name and Qt's own options, for QApplication.
    std::vector<std::string> qtArguments;
    // The text to print: the version, the usage, or why the command line is refused.
    std::string text;
};

inline constexpr const char* kRendererOption = "--announcement-renderer";

// The exit code of a refused command line, as GNU programs use it.
inline constexpr int kUsageExitCode = 2;

CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace qelv
