#pragma once

#include <thread>

namespace qelv {

// Starts reading the system's font configuration, which the first text drawn would otherwise read
// on the window's thread, on a thread of its own, to be joined before the first text. No thread
// where there is nothing to read ahead or no thread can be had: the first text reads it then.
std::jthread ReadFontConfigurationAhead();

}  // namespace qelv
