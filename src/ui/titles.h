#pragma once

#include <QString>

namespace qelv {

// The program's name where the user meets it: its task-bar button, Alt+Tab, the window list, the
// captions of its message boxes.
inline QString ApplicationTitle() { return QStringLiteral("柯澜箱包网客户端登录"); }

// The main window's own caption. The window has no caption bar, and its title is what the task
// bar shows, so the caption is the name a screen reader gives the window.
inline QString WindowCaption() { return QStringLiteral("柯澜网客户端登录"); }

}  // namespace qelv
