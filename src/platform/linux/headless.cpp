/*
 * Names Qt's offscreen platform plugin, which draws without a display server.
 */
#include "platform/headless.h"

namespace qelv {

const char* HeadlessQtPlatform() { return "offscreen"; }

}  // namespace qelv
