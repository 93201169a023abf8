#pragma once

#include <QRect>
#include <QRegion>

namespace qelv {

// A rounded rectangle as a window region: left/top inclusive, right/bottom exclusive, each
// corner cut by an ellipse of the given diameter (as the classic window-region call does).
QRegion RoundRectRegion(int left, int top, int right, int bottom, int ellipse);

}  // namespace qelv
