#include <cstdio>
#include <utility>

#include "ui/client_start.h"
#include "ui/command_line.h"

int main(int argc, char** argv) {
    qelv::CommandLine line = qelv::ParseCommandLine(argc, argv);
    switch (line.action) {
        case qelv::CommandLine::Action::Run:
            return qelv::RunClient(std::move(line.qtArguments));
        case qelv::CommandLine::Action::Version:
        case qelv::CommandLine::Action::Help:
            std::fputs(line.text.c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case qelv::CommandLine::Action::Error:
            std::fputs(line.text.c_str(), stderr);
            return qelv::kUsageExitCode;
    }
    return qelv::kUsageExitCode;
}
