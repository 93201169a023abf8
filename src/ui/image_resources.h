#pragma once

#include <QPixmap>
#include <QString>

namespace qelv {

// Loads one of the window's JPEG pictures by name, without regard to case ("J01" and "j01" are
// the same). Throws std::runtime_error when there is no such picture.
QPixmap LoadImageResource(const QString& name);

}  // namespace qelv
