#pragma once

#include <QStringList>

#include "ui/services.h"

namespace qelv {

// The program's services: the platform's backends for the user's own folders, the window's boxes.
// Made once the application object exists: the pane's factory may ask it where the program lies.
Services CreateServices();

// Where the program looks for the announcement's web plugin, from its own folder; known before
// the application object is made, for PrepareAnnouncementPanes.
QStringList ProgramWebPluginCandidates();

}  // namespace qelv
