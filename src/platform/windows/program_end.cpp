#include <windows.h>

#include <cstdio>
#include <iostream>

#include "platform/program_end.h"

namespace qelv {

void EndProgram(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Not ExitProcess: the C runtime's detach would still run the static destructors.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace qelv
