/*
 * Turns the parsed command line into one of the program's roles and its exit code.
 */
#include <utility>

#include "app/client_start.h"
#include "platform/console.h"
#include "platform/program_end.h"
#include "ui/command_line.h"
#include "ui/titles.h"

int main(int argc, char** argv) {
    qelv::CommandLine line = qelv::ParseCommandLine(argc, argv);
    const auto show = [&line](bool error) {
        return qelv::ShowProgramText(line.text, qelv::ApplicationTitle().toStdString(), error);
    };
    switch (line.action) {
        case qelv::CommandLine::Action::Run:
            // EndProgram must not come back: control would fall into the renderer case, with the
            // arguments already moved away.
            qelv::EndProgram(qelv::RunClient(std::move(line.qtArguments)));
        case qelv::CommandLine::Action::Renderer:
            return qelv::RunAnnouncementRenderer(std::move(line.qtArguments));
        case qelv::CommandLine::Action::Version:
        case qelv::CommandLine::Action::Help:
            // A text that could not be shown makes even a help request fail.
            return show(false) ? 0 : 1;
        case qelv::CommandLine::Action::Error:
            show(true);
            return qelv::kUsageExitCode;
    }
    return qelv::kUsageExitCode;
}
