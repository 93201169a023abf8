#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace qelv {

// Fontconfig parses its whole configuration and maps its caches at the first use: a quarter of
// the instructions before the window maps. Qt's own call then finds it done.
std::jthread ReadFontConfigurationAhead() {
    try {
        return std::jthread([] { FcInit(); });
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace qelv
