/*
 * Builds the region row by row, each a one-pixel-high rectangle shortened equally at both ends
 * where the row meets a corner.
 */
#include "ui/window_shape.h"

#include <algorithm>
#include <cmath>

namespace qelv {

QRegion RoundRectRegion(int left, int top, int right, int bottom, int ellipse) {
    const double r = ellipse / 2.0;
    QRegion region;
    for (int y = top; y < bottom; ++y) {
        const double centre = y + 0.5;
        double dy = 0;
        if (centre < top + r) dy = top + r - centre;
        if (centre > bottom - r) dy = centre - (bottom - r);
        const double inset = dy > 0 ? r - std::sqrt(std::max(0.0, r * r - dy * dy)) : 0;
        // With ellipse 10, the top row has dy 4.5 and inset 2.82, so cut is 3.
        const int cut = static_cast<int>(std::lround(inset));
        if (left + cut < right - cut) region += QRect(left + cut, y, right - left - 2 * cut, 1);
    }
    return region;
}

}  // namespace qelv
