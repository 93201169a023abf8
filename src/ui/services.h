#pragma once

#include <memory>

#include "ui/dialogs.h"

namespace qelv {

// What the window needs from the machine, injected so that tests can replace each part.
struct Services {
    std::shared_ptr<Dialogs> dialogs;
    // Off in tests that need no web engine: the announcement pane is then never created.
    bool announcementPane = true;
};

// The real services of the program.
Services DefaultServices();

}  // namespace qelv
