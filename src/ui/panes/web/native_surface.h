#pragma once

#include <QWidget>

namespace qelv {

// Makes the top-level window's native window of the kind the web view draws through (an OpenGL
// surface whose frames Qt composes) from its first frame. Without it Qt destroys the native
// window and makes a new one when the web view joins, while the window is on screen. Call
// before the window is first shown.
void UseComposedSurface(QWidget& window);

}  // namespace qelv
