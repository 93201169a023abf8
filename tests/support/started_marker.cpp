// Linked into every test program that runs under Wine: tells the runner (windows/wine_run.sh) that
// the program's own code has started, so that a run that printed nothing can be told apart from a
// start that Wine never completed.
#include <cstdio>
#include <cstdlib>

namespace {

const bool kStarted = [] {
    if (const char* file = std::getenv("QELV_STARTED_MARKER"))
        if (std::FILE* marker = std::fopen(file, "w")) std::fclose(marker);
    return true;
}();

}  // namespace
