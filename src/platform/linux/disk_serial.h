#pragma once

#include <string>

namespace qelv {

// The serial number of the physical disk beneath "/" (following device-mapper and RAID slaves),
// else of the first fixed disk; empty when none can be read. `sys` is the sysfs folder and
// `rootDevice` "major:minor" of the device that holds "/" (empty when unknown).
std::string RootDiskSerial(const std::string& sys, const std::string& rootDevice);

// "major:minor" of the device that holds "/"; empty when it cannot be asked.
std::string RootDeviceNumber();

}  // namespace qelv
