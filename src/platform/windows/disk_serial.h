#pragma once

#include <optional>
#include <string>

namespace qelv {

// The serial number of PhysicalDrive0: SMART IDENTIFY (administrator rights), then the storage
// property (none needed); empty when neither can be read.
std::string FirstDiskSerial();

// The two steps, each on its own; nothing from the first when the drive refuses IDENTIFY.
std::optional<std::string> SerialBySmart();
std::string SerialByStorageProperty();

}  // namespace qelv
