#pragma once

#include <QStringList>

#include "core/ports/child_process.h"
#include "ui/announcement_pane.h"
#include "ui/services.h"

namespace qelv {

// The program's services: the platform's backends for the user's own folders, the window's boxes.
// Made once the application object exists: the pane's factory may ask it where the program lies.
Services CreateServices();

// What the system holds the announcement's renderer to. Memory: 1 GiB, of address space on Linux
// (an ordinary page maps under 100 MiB: libraries, fonts, the drawing) and committed memory on
// Windows; its pictures take at most 64 MiB decoded and the drawing 8 MiB, so only a page made to
// swell it meets the bound, and a thread's own heap arena (64 MiB of address space) still fits.
// None under AddressSanitizer, which reserves terabytes of address space at its start. Processor
// time: an ordinary page takes well under a second, so 10 s ends only a page made to never finish.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr ChildLimits kRendererLimits{.memoryBytes = 0, .cpuSeconds = 10};
#else
inline constexpr ChildLimits kRendererLimits{.memoryBytes = std::uint64_t{1} << 30,
                                             .cpuSeconds = 10};
#endif

// The announcement's renderer: this program in its renderer role, under kRendererLimits.
PaneRenderer ProgramPaneRenderer();

// Where the program looks for the announcement's web plugin, from its own folder; known before
// the application object is made, for PrepareAnnouncementPanes.
QStringList ProgramWebPluginCandidates();

}  // namespace qelv
