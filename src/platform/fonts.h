#pragma once

namespace qelv {

// Reads the system's font configuration, which the first text drawn would otherwise read on the
// window's thread. Safe to run on any thread, once or more; the one who draws finds it read.
void LoadFontConfiguration();

}  // namespace qelv
