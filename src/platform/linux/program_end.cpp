/*
 * Flushes the C++ and C streams by hand, because _exit() skips exit handlers and static
 * destructors.
 */
#include "platform/program_end.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace qelv {

void EndProgram(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(code);
}

}  // namespace qelv
