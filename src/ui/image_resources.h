#pragma once

#include <QPixmap>
#include <QString>

namespace qelv {

// Loads one of the window's JPEG pictures by name, without regard to case ("J01" and "j01" are
// the same), sharp on the screens of the application: above 100 % from the picture drawn at
// twice the size ("<name>@2x"). Throws std::runtime_error when there is no such picture.
QPixmap LoadImageResource(const QString& name);

// The same for a given device pixel ratio; the picture's logical size does not depend on it.
QPixmap LoadImageResource(const QString& name, qreal ratio);

}  // namespace qelv
