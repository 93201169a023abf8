#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

namespace qelv {

// Fontconfig parses its whole configuration and maps its caches at the first use: a quarter of
// the instructions before the window maps. A second read from Qt finds it done.
void LoadFontConfiguration() { FcInit(); }

}  // namespace qelv
