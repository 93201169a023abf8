/*
 * Reduces sysfs entries on the chassis and the batteries to small integers. BatteryFlag averages
 * the charge of the batteries it counts, and LevelFlag maps that average to a level bit.
 */
#include "platform/linux/power.h"

#include <algorithm>
#include <optional>

#include "platform/linux/sysfs.h"

namespace qelv {

namespace {

// Battery level bits of the flag from a charge in percent.
int LevelFlag(int percent) {
    if (percent > 66) return 1;
    // Tested before the 33 limit, or a charge of 3 would come out as 2 instead of 4.
    if (percent < 5) return 4;
    if (percent < 33) return 2;
    return 0;
}

// The numeric charge wins. Otherwise the level word becomes a percentage inside the matching band
// of LevelFlag: 80 gives 1, 50 gives 0, 20 gives 2 and 2 gives 4.
std::optional<int> BatteryPercent(const std::string& dir) {
    if (std::optional<int> capacity = sysfs::ReadInt(dir + "/capacity"))
        return std::clamp(*capacity, 0, 100);
    const std::string level = sysfs::ReadLine(dir + "/capacity_level");
    if (level == "Full") return 100;
    if (level == "High") return 80;
    if (level == "Normal") return 50;
    if (level == "Low") return 20;
    if (level == "Critical") return 2;
    return std::nullopt;
}

}  // namespace

int ChassisType(const std::string& sys) {
    return sysfs::ReadInt(sys + "/class/dmi/id/chassis_type").value_or(2);
}

int BatteryFlag(const std::string& sys) {
    const std::string supplies = sys + "/class/power_supply";
    if (!sysfs::Exists(supplies)) return 255;
    bool any = false;
    bool charging = false;
    int sum = 0;
    int count = 0;
    for (const std::string& name : sysfs::SortedNames(supplies)) {
        const std::string dir = supplies + "/" + name;
        if (sysfs::ReadLine(dir + "/type") != "Battery") continue;
        // Mice, keyboards and headsets report their own batteries with scope "Device".
        if (sysfs::ReadLine(dir + "/scope") == "Device") continue;
        // A missing attribute reads as empty, so such a battery counts as present.
        if (sysfs::ReadLine(dir + "/present") == "0") continue;
        any = true;
        if (sysfs::ReadLine(dir + "/status") == "Charging") charging = true;
        const std::optional<int> percent = BatteryPercent(dir);
        // One battery of unknown charge makes the whole answer unknown.
        if (!percent) return 255;
        sum += *percent;
        ++count;
    }
    if (!any) return 128;
    // `count` cannot be zero here, since a battery that set `any` either added to it or returned
    // 255. Charges of 90 and 30 average 60, which gives 0, or 8 while charging.
    return LevelFlag(sum / count) + (charging ? 8 : 0);
}

}  // namespace qelv
