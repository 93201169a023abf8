#pragma once

#include <QString>

namespace qelv {

// The title of the program's message boxes.
inline QString ApplicationTitle() { return QStringLiteral("柯澜箱包网客户端登录"); }

// The caption of the main window.
inline QString WindowCaption() { return QStringLiteral("柯澜网客户端登录"); }

}  // namespace qelv
