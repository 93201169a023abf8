#include "platform/headless.h"

namespace qelv {

// The windows platform is the one this Qt links in; it makes no window until one is shown.
const char* HeadlessQtPlatform() { return nullptr; }

}  // namespace qelv
