#include "platform/linux/disk_serial.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <optional>
#include <string_view>

#include "core/identity.h"
#include "platform/linux/sysfs.h"

namespace qelv {

namespace {

// A disk is physical when the kernel links it to a device; loop, ram, zram, dm and md are not.
bool IsPhysical(const std::string& disk) { return sysfs::Exists(disk + "/device"); }

using EntryTest = std::function<bool(const std::string& entry, std::string_view name)>;

// The disk in sys/block that is, or holds as a partition, the named block device.
std::optional<std::string> DiskOwning(const std::string& block, const EntryTest& matches) {
    for (const std::string& name : sysfs::SortedNames(block)) {
        const std::string disk = block + "/" + name;
        if (matches(disk, name)) return name;
        for (const std::string& sub : sysfs::SortedNames(disk)) {
            // Partitions are named after their disk ("sda2", "nvme0n1p2").
            if (!sub.starts_with(name) || sub == name) continue;
            const std::string part = disk + "/" + sub;
            if (sysfs::Exists(part + "/partition") && matches(part, sub)) return name;
        }
    }
    return std::nullopt;
}

// The `back`-th last component of a link target (0: the last); empty when there is none.
std::string_view Component(std::string_view path, int back) {
    for (;; --back) {
        while (!path.empty() && path.back() == '/') path.remove_suffix(1);
        const std::size_t slash = path.rfind('/');
        const std::string_view last = slash == path.npos ? path : path.substr(slash + 1);
        if (back == 0) return last == "." || last == ".." ? std::string_view() : last;
        if (slash == path.npos) return {};
        path = path.substr(0, slash);
    }
}

// The answer of DiskOwning, found through a sysfs link to the device's folder
// (sys/dev/block/MAJ:MIN or a "slaves" entry) instead of a walk over every disk; nothing when
// the link is missing. The kernel keeps these links, so the name they end in is the device's; a
// disk missing from sys/block then ends the search as the walk's miss would.
std::optional<std::string> DiskBehindLink(const std::string& block, const std::string& link,
                                          std::string_view expected = {}) {
    char target[PATH_MAX];
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
    if (size <= 0 || static_cast<std::size_t>(size) == sizeof target) return std::nullopt;
    const std::string_view path(target, static_cast<std::size_t>(size));
    const std::string_view name = Component(path, 0);
    if (name.empty() || (!expected.empty() && name != expected)) return std::nullopt;
    // A partition's folder lies in its disk's folder, and is named after it.
    const std::string_view disk = Component(path, 1);
    if (!disk.empty() && name.starts_with(disk) && name != disk &&
        sysfs::Exists(block + "/" + std::string(disk) + "/" + std::string(name) + "/partition"))
        return std::string(disk);
    return std::string(name);
}

// The physical disk beneath "/", following device-mapper and RAID slaves.
std::optional<std::string> RootDisk(const std::string& sys, const std::string& device) {
    if (device.empty()) return std::nullopt;
    const std::string block = sys + "/block";
    std::optional<std::string> disk = DiskBehindLink(block, sys + "/dev/block/" + device);
    if (!disk) {
        disk = DiskOwning(block, [&device](const std::string& entry, std::string_view) {
            return sysfs::ReadLine(entry + "/dev") == device;
        });
    }
    for (int depth = 0; disk && !IsPhysical(block + "/" + *disk); ++depth) {
        const std::string slaves = block + "/" + *disk + "/slaves";
        const std::optional<std::string> slave = sysfs::FirstName(slaves);
        if (depth == 8 || !slave) return std::nullopt;
        disk = DiskBehindLink(block, slaves + "/" + *slave, *slave);
        if (!disk) {
            disk = DiskOwning(block, [&slave](const std::string&, std::string_view name) {
                return name == *slave;
            });
        }
    }
    return disk;
}

std::optional<std::string> FirstFixedDisk(const std::string& block) {
    for (const std::string& name : sysfs::SortedNames(block)) {
        const std::string disk = block + "/" + name;
        if (!IsPhysical(disk) || sysfs::ReadLine(disk + "/removable") == "1") continue;
        if (sysfs::ReadLine(disk + "/size") == "0") continue;
        return name;
    }
    return std::nullopt;
}

// The unit serial number page: four header bytes, then the page's length of serial bytes.
std::optional<std::string> SerialFromVpdPage(const std::string& path) {
    const std::optional<std::string> page = sysfs::Read(path);
    if (!page) return std::nullopt;
    if (page->size() < 4 || static_cast<unsigned char>((*page)[1]) != 0x80) return std::string();
    const std::size_t length =
        (static_cast<unsigned char>((*page)[2]) << 8) | static_cast<unsigned char>((*page)[3]);
    return SerialFromText(std::string_view(*page).substr(4, length));
}

}  // namespace

std::string RootDiskSerial(const std::string& sys, const std::string& rootDevice) {
    const std::string block = sys + "/block";
    std::optional<std::string> disk = RootDisk(sys, rootDevice);
    if (!disk) disk = FirstFixedDisk(block);
    if (!disk) return {};
    const std::string dir = block + "/" + *disk;
    if (std::optional<std::string> serial = SerialFromVpdPage(dir + "/device/vpd_pg80"))
        return *serial;
    for (const std::string& path : {dir + "/device/serial", dir + "/serial"}) {
        if (std::optional<std::string> serial = sysfs::Read(path)) return SerialFromText(*serial);
    }
    return {};
}

std::string RootDeviceNumber() {
    struct stat info {};
    if (::stat("/", &info) != 0) return {};
    return std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
}

}  // namespace qelv
