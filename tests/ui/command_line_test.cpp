/*
 * Feeds argument lists from a table to ParseCommandLine and compares the chosen action, the
 * arguments kept for Qt and a part of the printed text. A row states just what differs from a
 * plain run; the defaults supply the rest and the test puts the program's name in front. A
 * separate test ties the help text to the scheme and host the build was configured with.
 */
#include "ui/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "qelv_build_config.h"

namespace {

using qelv::CommandLine;
using testing::HasSubstr;

// The defaults describe a start without options, so the NoOption row needs nothing but its name.
// The rows use designated initializers, which must follow the order of these members.
struct CommandLineRow {
    const char* name;
    std::vector<const char*> arguments = {};  // after the program's name
    CommandLine::Action action = CommandLine::Action::Run;
    std::vector<std::string> qtArguments = {"qelv-login"};
    // The empty default is contained in any string, so a row that leaves it out checks nothing
    // about the printed text; HelpWinsOverLaterError pins the action alone.
    const char* text = "";  // part of the printed text
};

// GoogleTest finds this through the argument's type and names the row in a failure instead of
// dumping the struct's bytes.
void PrintTo(const CommandLineRow& row, std::ostream* out) { *out << row.name; }

class CommandLineTest : public testing::TestWithParam<CommandLineRow> {};

TEST_P(CommandLineTest, ReadsTheOptions) {
    const CommandLineRow& row = GetParam();
    // The name takes index 0 as in main, so "-platform offscreen" gives a count of 3. No null
    // pointer ends this array: the count is the sole mark of its end.
    std::vector<const char*> argv = {"qelv-login"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    const CommandLine line = qelv::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.action, row.action);
    // What goes to Qt matters only if the program runs on; the other rows keep the default list,
    // which is not compared.
    if (row.action == CommandLine::Action::Run) {
        EXPECT_EQ(line.qtArguments, row.qtArguments);
    }
    EXPECT_THAT(line.text, HasSubstr(row.text));
}

using Action = CommandLine::Action;
// The rows also pin how arguments are consumed: Qt options are passed on as spelled,
// "--webEngineArgs" takes along even "anything", which would otherwise be an operand, and "--" is
// dropped, after which "--version" is an operand. Row names become test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineTest,
    testing::Values(
        CommandLineRow{.name = "NoOption"},
        CommandLineRow{.name = "Version",
                       .arguments = {"--version"},
                       .action = Action::Version,
                       .text = "qelv-login 2.62\n"},
        CommandLineRow{.name = "Help",
                       .arguments = {"--help"},
                       .action = Action::Help,
                       .text = "Usage: qelv-login [OPTION]..."},
        CommandLineRow{
            .name = "ShortHelp", .arguments = {"-h"}, .action = Action::Help, .text = "--version"},
        CommandLineRow{.name = "HelpWinsOverLaterError",
                       .arguments = {"--help", "--bogus"},
                       .action = Action::Help},
        CommandLineRow{.name = "QtPlatform",
                       .arguments = {"-platform", "offscreen"},
                       .qtArguments = {"qelv-login", "-platform", "offscreen"}},
        CommandLineRow{.name = "QtOptionWithTwoDashes",
                       .arguments = {"--platform", "xcb", "-reverse"},
                       .qtArguments = {"qelv-login", "--platform", "xcb", "-reverse"}},
        CommandLineRow{.name = "QtStyleJoined",
                       .arguments = {"-style=fusion"},
                       .qtArguments = {"qelv-login", "-style=fusion"}},
        CommandLineRow{
            .name = "WebEngineArguments",
            .arguments = {"--webEngineArgs", "--disable-gpu", "anything"},
            .qtArguments = {"qelv-login", "--webEngineArgs", "--disable-gpu", "anything"}},
        CommandLineRow{.name = "EndOfOptions", .arguments = {"--"}},
        CommandLineRow{.name = "UnknownOption",
                       .arguments = {"--bogus"},
                       .action = Action::Error,
                       .text = "qelv-login: unrecognized option '--bogus'\n"
                               "Try 'qelv-login --help' for more information.\n"},
        CommandLineRow{.name = "UnknownJoinedOption",
                       .arguments = {"-platform=xcb"},
                       .action = Action::Error,
                       .text = "unrecognized option '-platform=xcb'"},
        CommandLineRow{.name = "QtOptionWithoutValue",
                       .arguments = {"-platform"},
                       .action = Action::Error,
                       .text = "option '-platform' requires an argument"},
        CommandLineRow{.name = "Operand",
                       .arguments = {"user"},
                       .action = Action::Error,
                       .text = "unexpected argument 'user'"},
        CommandLineRow{.name = "OperandAfterEndOfOptions",
                       .arguments = {"--", "--version"},
                       .action = Action::Error,
                       .text = "unexpected argument '--version'"},
        CommandLineRow{.name = "LoneDash",
                       .arguments = {"-"},
                       .action = Action::Error,
                       .text = "unexpected argument '-'"}),
    [](const testing::TestParamInfo<CommandLineRow>& row) { return row.param.name; });

// The scheme and the main host that the build was configured with, as an operator checks them.
TEST(CommandLineHelp, NamesTheServiceOfTheBuild) {
    const char* argv[] = {"qelv-login", "--help"};
    EXPECT_THAT(
        qelv::ParseCommandLine(2, argv).text,
        HasSubstr("reaches the service at " QELV_SERVICE_SCHEME "://" QELV_MAIN_HOST "/\n"));
}

}  // namespace
