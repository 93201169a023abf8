#pragma once

namespace qelv {

// The Qt platform for a process that draws but shows no window and needs no display; none where
// the system's own serves (its windows are only made when shown).
const char* HeadlessQtPlatform();

}  // namespace qelv
