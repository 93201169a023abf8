#include "platform/fonts.h"

namespace qelv {

// Nothing to read ahead: DirectWrite's list of the system's fonts, read on another thread, gained
// nothing that the start-up measure could see under Wine.
std::jthread ReadFontConfigurationAhead() { return {}; }

}  // namespace qelv
