#pragma once

#include <QStringList>
#include <memory>
#include <ostream>

#include "ui/announcement_pane.h"

namespace qelv {

// Panes made by the web-view module, loaded at the first Create from the first of `candidates`
// that exists. A module that is missing or cannot be loaded gives no pane and one line on `err`,
// once.
std::shared_ptr<AnnouncementPanes> LoadPaneModule(QStringList candidates, std::ostream& err);

// Where the program looks for the module: beside itself (the build tree), then in the installed
// library folder beside its own bin folder. Never the working folder or the environment.
QStringList PaneModuleCandidates();

}  // namespace qelv
