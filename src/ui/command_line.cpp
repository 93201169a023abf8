/*
 * Turns the program's arguments into one CommandLine: an action, the text to print and the
 * arguments kept for Qt. ParseCommandLine reads from left to right, and the first argument that
 * asks for help or the version, or that is refused, settles the result. Options found in the Qt
 * tables are collected on the way, in their order. Running off the end leaves the default action,
 * Run.
 */
#include "ui/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/config.h"
#include "core/protocol.h"

namespace qelv {

namespace {

constexpr std::string_view kProgram = "qelv-login";

// Qt's own options (QGuiApplication, QApplication and the X11 plugin), with one leading dash as
// Qt writes them; Qt takes them with two dashes as well.
constexpr std::array kQtOptionsWithValue = {
    std::string_view("-platform"),
    std::string_view("-platformpluginpath"),
    std::string_view("-platformtheme"),
    std::string_view("-plugin"),
    std::string_view("-qwindowgeometry"),
    std::string_view("-geometry"),
    std::string_view("-qwindowtitle"),
    std::string_view("-title"),
    std::string_view("-qwindowicon"),
    std::string_view("-icon"),
    std::string_view("-session"),
    std::string_view("-display"),
    std::string_view("-name"),
    std::string_view("-style"),
    std::string_view("-stylesheet"),
};
// Options that Qt takes only as "-name=value".
constexpr std::array kQtOptionsJoined = {
    std::string_view("-style"),
    std::string_view("-stylesheet"),
    std::string_view("-qmljsdebugger"),
};
constexpr std::array kQtFlags = {
    std::string_view("-reverse"), std::string_view("-widgetcount"), std::string_view("-nograb"),
    std::string_view("-dograb"),  std::string_view("-sync"),
};
// Everything after this goes to the web engine's Chromium.
constexpr std::string_view kWebEngineArgs = "--webEngineArgs";

// A template because the tables differ in length, and so in std::array type. Names must match
// exactly, case included, with a single leading dash.
template <class List>
bool Contains(const List& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string Usage() {
    std::string text;
    text += "Usage: ";
    text += kProgram;
    text += " [OPTION]...\n";
    text +=
        "Logs this computer in to the Qelv network.\n"
        "\n"
        "  -h, --help      show this help and exit\n"
        "      --version   show the version and exit\n"
        "\n"
        "Qt's own options, such as -platform NAME or -style NAME, are passed on to Qt.\n"
        "\n"
        "This build reaches the service at ";
    text += MainHostUrl(BuiltInConfig(), "/");
    text += "\n";
    return text;
}

// Starts from a fresh CommandLine, so whatever was collected for Qt before the error is dropped.
CommandLine Refuse(const std::string& why) {
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.text = std::string(kProgram) + ": " + why + "\nTry '" + std::string(kProgram) +
                " --help' for more information.\n";
    return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // Element 0 stands for argv[0], so real options start at index 1; the fallback covers an empty
    // argv.
    line.qtArguments.emplace_back(argc > 0 && argv[0] ? argv[0] : std::string(kProgram));
    // Accepted only as the sole argument. In the loop below the same word is in no table and is
    // refused as unrecognized.
    if (argc == 2 && argv[1] == std::string_view(kRendererOption)) {
        line.action = CommandLine::Action::Renderer;
        return line;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::Help;
            line.text = Usage();
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            line.text = std::string(kProgram) + " " + std::string(kVersionText) + "\n";
            return line;
        }
        if (arg == kWebEngineArgs) {
            // Copies from the marker itself to the end, unchecked: a --help after it is passed on
            // and shows no usage.
            line.qtArguments.insert(line.qtArguments.end(), argv + i, argv + argc);
            break;
        }
        if (arg == "--") {
            if (i + 1 < argc)
                return Refuse("unexpected argument '" + std::string(argv[i + 1]) + "'");
            break;
        }
        // Also catches an empty argument and a lone "-".
        if (arg.size() < 2 || arg[0] != '-')
            return Refuse("unexpected argument '" + std::string(arg) + "'");
        // Qt reads "--name" as "-name".
        const std::size_t equals = arg.find('=');
        std::string_view name = arg.substr(0, equals);
        // For "--style=fusion" the name becomes "-style", while the argument is forwarded as
        // typed.
        if (name.substr(0, 2) == "--") name.remove_prefix(1);
        if (equals != std::string_view::npos) {
            // "-style=fusion" passes, but "-platform=xcb" is refused because that option takes its
            // value only as the next argument.
            if (!Contains(kQtOptionsJoined, name))
                return Refuse("unrecognized option '" + std::string(arg) + "'");
            line.qtArguments.emplace_back(arg);
            continue;
        }
        if (Contains(kQtOptionsWithValue, name)) {
            if (i + 1 >= argc)
                return Refuse("option '" + std::string(arg) + "' requires an argument");
            line.qtArguments.emplace_back(arg);
            // Stepping i past the value keeps it from being read as an option: in "-title --help"
            // the title is "--help".
            line.qtArguments.emplace_back(argv[++i]);
            continue;
        }
        if (Contains(kQtFlags, name)) {
            line.qtArguments.emplace_back(arg);
            continue;
        }
        return Refuse("unrecognized option '" + std::string(arg) + "'");
    }
    return line;
}

}  // namespace qelv
