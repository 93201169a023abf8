#pragma once

#include <string>

namespace qelv {

// The user's home folder: HOME when it is an absolute path, else the home of the real user's
// passwd entry; empty when neither is known.
std::string HomeFolder();

}  // namespace qelv
