#pragma once

namespace qelv {

class TwinMain;

// Gives every control a screen reader reaches a name (and where useful a description) in the
// words its caption or hint shows.
void NameForScreenReaders(TwinMain& window);

}  // namespace qelv
