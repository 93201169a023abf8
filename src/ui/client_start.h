#pragma once

#include <functional>

#include <QWidget>

namespace qelv {

// Sets up Qt, creates the window `winMain` and runs the message loop until the window closes.
// The command line is not read (argv[0] only names the program). watch, when given, sees the
// window before it is shown; the start-up benchmark uses it.
int RunClient(char* program, const std::function<void(QWidget&)>& watch = {});

}  // namespace qelv
