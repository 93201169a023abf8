#pragma once

namespace qelv {

// Qt WebEngine draws through OpenGL contexts shared with one the application holds. Qt makes that
// context with the application object when none is there yet, and making it loads the OpenGL
// driver, which costs more than the whole first frame of the window. So one is put in place before
// the application object (unmade), and made after the first frame, before the engine loads.
void AnnounceSharedGlContext();
// Makes the announced context where it is still unmade; safe to call more than once.
void MakeSharedGlContext();

}  // namespace qelv
