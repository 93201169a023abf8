#pragma once

#include "ui/services.h"

namespace qelv {

// The program's services: the platform's backends for the user's own folders, the window's boxes.
// Made once the application object exists: the pane's factory may ask it where the program lies.
Services CreateServices();

}  // namespace qelv
