#pragma once

#include <string>

namespace qelv {

// The SMBIOS chassis type from the sysfs folder `sys`; 2 when there is none.
int ChassisType(const std::string& sys);

// The battery flag byte from the system batteries beneath `sys`: 1 high, 2 low, 4 critical,
// +8 charging, 0 neither high nor low, 128 no system battery, 255 unknown.
int BatteryFlag(const std::string& sys);

}  // namespace qelv
