#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QWidget>

namespace qelv {

// Without a GBK converter the window could show none of its Chinese texts: then writes why to
// `err` and gives false, and the start ends there.
bool CheckTextCodec(bool gbkAvailable, std::ostream& err);

// Sets up Qt, creates the window `winMain` and runs the message loop until the window closes.
// qtArguments are the program's name and Qt's own options (see ParseCommandLine). watch, when
// given, sees the window before it is shown; the start-up benchmark uses it.
int RunClient(std::vector<std::string> qtArguments,
              const std::function<void(QWidget&)>& watch = {});

// The announcement's renderer: lays out and draws the pages the window sends over standard input
// and output, with no window and no display of its own.
int RunAnnouncementRenderer(std::vector<std::string> qtArguments);

}  // namespace qelv
