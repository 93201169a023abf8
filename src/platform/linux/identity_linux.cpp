#include "platform/linux/identity_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <uuid/uuid.h>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/gbk.h"
#include "platform/linux/home_folder.h"

namespace qelv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxPcName = 15;
constexpr std::size_t kMaxWindowsDir = 253;
constexpr int kArphrdLoopback = 772;
constexpr int kNetAddrPermanent = 0;
constexpr std::size_t kMaxAttribute = 4096;

// A whole sysfs attribute, or nothing when it cannot be read. Plain POSIX calls into a stack
// buffer: the probes run on every login, and streams cost more than the read itself.
std::optional<std::string> ReadFileAt(int folder, const char* path) {
    const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[kMaxAttribute];
    std::size_t used = 0;
    while (used < sizeof buffer) {
        const ssize_t got = ::read(fd, buffer + used, sizeof buffer - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        used += static_cast<std::size_t>(got);
        // sysfs hands an attribute over in one read, and a file comes whole up to its end.
        if (got == 0 || used < sizeof buffer) break;
    }
    ::close(fd);
    return std::string(buffer, used);
}

std::optional<std::string> ReadFile(const std::string& path) {
    return ReadFileAt(AT_FDCWD, path.c_str());
}

// The attribute's text without the trailing line feed and blanks.
std::string ReadLineAt(int folder, const char* path) {
    std::string text = ReadFileAt(folder, path).value_or(std::string());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string ReadLine(const std::string& path) { return ReadLineAt(AT_FDCWD, path.c_str()); }

std::optional<int> ReadIntAt(int folder, const char* path) {
    const std::string text = ReadLineAt(folder, path);
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<int> ReadInt(const std::string& path) { return ReadIntAt(AT_FDCWD, path.c_str()); }

bool ExistsAt(int folder, const char* path) {
    struct stat info {};
    return ::fstatat(folder, path, &info, 0) == 0;
}

bool Exists(const std::string& path) { return ExistsAt(AT_FDCWD, path.c_str()); }

// An open folder listing, closed when it goes out of scope.
class Listing {
public:
    explicit Listing(const std::string& folder) : m_dir(::opendir(folder.c_str())) {}
    ~Listing() {
        if (m_dir) ::closedir(m_dir);
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    bool ok() const { return m_dir != nullptr; }
    int fd() const { return ::dirfd(m_dir); }
    // The next entry's name, "." and ".." left out; nothing at the end or on an error.
    const char* Next() {
        while (const dirent* entry = ::readdir(m_dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) return name;
        }
        return nullptr;
    }

private:
    DIR* m_dir;
};

// Entry names of a folder in name order; empty when it cannot be listed.
std::vector<std::string> SortedNames(const std::string& folder) {
    std::vector<std::string> names;
    Listing listing(folder);
    if (!listing.ok()) return names;
    while (const char* name = listing.Next()) names.emplace_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The first entry name of a folder in name order, without keeping the others.
std::optional<std::string> FirstName(const std::string& folder) {
    std::optional<std::string> first;
    Listing listing(folder);
    if (!listing.ok()) return first;
    while (const char* name = listing.Next())
        if (!first || name < *first) first = name;
    return first;
}

CpuidRegisters QueryCpuid(std::uint32_t leaf) {
    CpuidRegisters r;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    r = {a, b, c, d};
#else
    // No processor identification instruction here: every field stays 0.
    (void)leaf;
#endif
    return r;
}

std::string RootDeviceNumber() {
    struct stat info {};
    if (::stat("/", &info) != 0) return {};
    return std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
}

std::optional<std::string> HostName() {
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return std::nullopt;
    return std::string(buffer);
}

// A disk is physical when the kernel links it to a device; loop, ram, zram, dm and md are not.
bool IsPhysical(const std::string& disk) { return Exists(disk + "/device"); }

using EntryTest = std::function<bool(const std::string& entry, std::string_view name)>;

// The disk in sys/block that is, or holds as a partition, the named block device.
std::optional<std::string> DiskOwning(const std::string& block, const EntryTest& matches) {
    for (const std::string& name : SortedNames(block)) {
        const std::string disk = block + "/" + name;
        if (matches(disk, name)) return name;
        for (const std::string& sub : SortedNames(disk)) {
            // Partitions are named after their disk ("sda2", "nvme0n1p2").
            if (!sub.starts_with(name) || sub == name) continue;
            const std::string part = disk + "/" + sub;
            if (Exists(part + "/partition") && matches(part, sub)) return name;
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
        Exists(block + "/" + std::string(disk) + "/" + std::string(name) + "/partition"))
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
            return ReadLine(entry + "/dev") == device;
        });
    }
    for (int depth = 0; disk && !IsPhysical(block + "/" + *disk); ++depth) {
        const std::string slaves = block + "/" + *disk + "/slaves";
        const std::optional<std::string> slave = FirstName(slaves);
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
    for (const std::string& name : SortedNames(block)) {
        const std::string disk = block + "/" + name;
        if (!IsPhysical(disk) || ReadLine(disk + "/removable") == "1") continue;
        if (ReadLine(disk + "/size") == "0") continue;
        return name;
    }
    return std::nullopt;
}

// The unit serial number page: four header bytes, then the page's length of serial bytes.
std::optional<std::string> SerialFromVpdPage(const std::string& path) {
    const std::optional<std::string> page = ReadFile(path);
    if (!page) return std::nullopt;
    if (page->size() < 4 || static_cast<unsigned char>((*page)[1]) != 0x80) return std::string();
    const std::size_t length =
        (static_cast<unsigned char>((*page)[2]) << 8) | static_cast<unsigned char>((*page)[3]);
    return SerialFromText(std::string_view(*page).substr(4, length));
}

struct Adapter {
    std::string name;
    std::string address;  // as the system writes it
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> ParseAddress(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    while (pos < text.size()) {
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value, 16);
        const std::size_t used = static_cast<std::size_t>(ptr - (text.data() + pos));
        if (ec != std::errc() || used == 0 || used > 2) return {};
        bytes.push_back(static_cast<std::uint8_t>(value));
        pos += used;
        if (pos < text.size() && text[pos++] != ':') return {};
    }
    return bytes;
}

bool NonZero(const std::vector<std::uint8_t>& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
}

// The adapter's attribute `file`, read beneath the open class/net folder.
std::string Attribute(int net, const std::string& name, const char* file) {
    return ReadLineAt(net, (name + "/" + file).c_str());
}

std::optional<int> IntAttribute(int net, const std::string& name, const char* file) {
    return ReadIntAt(net, (name + "/" + file).c_str());
}

// An adapter that is not the loopback and has a non-zero address; nothing otherwise. Only the
// type and the address are read: the order attributes matter only when several remain.
std::optional<Adapter> Candidate(int net, std::string name) {
    if (IntAttribute(net, name, "type") == kArphrdLoopback) return std::nullopt;
    Adapter a;
    a.address = Attribute(net, name, "address");
    a.bytes = ParseAddress(a.address);
    if (a.bytes.empty() || !NonZero(a.bytes)) return std::nullopt;
    a.name = std::move(name);
    return a;
}

// The adapter of the lowest index, then name; an unreadable index comes last.
const Adapter* LowestIndex(int net, const std::vector<Adapter>& adapters) {
    const Adapter* best = nullptr;
    int bestIndex = INT_MAX;
    for (const Adapter& a : adapters) {
        const int index = IntAttribute(net, a.name, "ifindex").value_or(INT_MAX);
        if (!best || std::tie(index, a.name) < std::tie(bestIndex, best->name)) {
            best = &a;
            bestIndex = index;
        }
    }
    return best;
}

// GBK bytes of at most `limit` bytes, never splitting a double-byte character.
std::string CutGbk(const std::string& text, std::size_t limit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t width = static_cast<unsigned char>(text[pos]) >= 0x81 ? 2 : 1;
        if (pos + width > limit) break;
        pos += width;
    }
    return text.substr(0, pos);
}

std::optional<std::string> Utf8ToGbk(const std::string& text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text;
    return ToGbk(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Battery level bits of the flag from a charge in percent.
int LevelFlag(int percent) {
    if (percent > 66) return 1;
    if (percent < 5) return 4;
    if (percent < 33) return 2;
    return 0;
}

std::optional<int> BatteryPercent(const fs::path& dir) {
    if (std::optional<int> capacity = ReadInt(dir / "capacity"))
        return std::clamp(*capacity, 0, 100);
    const std::string level = ReadLine(dir / "capacity_level");
    if (level == "Full") return 100;
    if (level == "High") return 80;
    if (level == "Normal") return 50;
    if (level == "Low") return 20;
    if (level == "Critical") return 2;
    return std::nullopt;
}

}  // namespace

LinuxIdentityProbes::LinuxIdentityProbes() : LinuxIdentityProbes(Options{}) {}

LinuxIdentityProbes::LinuxIdentityProbes(Options options) : m_options(std::move(options)) {
    if (!m_options.cpuid) m_options.cpuid = QueryCpuid;
    if (!m_options.rootDevice) m_options.rootDevice = RootDeviceNumber;
    if (!m_options.hostName) m_options.hostName = HostName;
}

fs::path LinuxIdentityProbes::Sys(const char* relative) const {
    return m_options.root / "sys" / relative;
}

std::string LinuxIdentityProbes::NewGuidText() {
    // uuid_generate_random reports no failure: it falls back to its own generator.
    uuid_t guid;
    uuid_generate_random(guid);
    char text[37] = {};
    uuid_unparse_upper(guid, text);
    return "{" + std::string(text) + "}";
}

std::string LinuxIdentityProbes::GetCpuId() {
    const CpuidRegisters leaf0 = m_options.cpuid(0);
    const CpuidRegisters leaf1 = m_options.cpuid(1);
    return CpuIdText(leaf0, leaf1);
}

std::string LinuxIdentityProbes::GetDiskId() {
    const std::string sys = (m_options.root / "sys").string();
    const std::string block = sys + "/block";
    std::optional<std::string> disk = RootDisk(sys, m_options.rootDevice());
    if (!disk) disk = FirstFixedDisk(block);
    if (!disk) return {};
    const std::string dir = block + "/" + *disk;
    if (std::optional<std::string> serial = SerialFromVpdPage(dir + "/device/vpd_pg80"))
        return *serial;
    for (const std::string& path : {dir + "/device/serial", dir + "/serial"}) {
        if (std::optional<std::string> serial = ReadFile(path)) return SerialFromText(*serial);
    }
    return {};
}

std::string LinuxIdentityProbes::GetNetId() {
    Listing listing(Sys("class/net").string());
    if (!listing.ok()) return std::string(kMacNotFound);
    const int net = listing.fd();
    // Adapters linked to a device come first: the others count only when none of those has a
    // usable address, and then their attributes need not be read at all.
    std::vector<std::string> hardware;
    std::vector<std::string> others;
    while (const char* name = listing.Next()) {
        (ExistsAt(net, (std::string(name) + "/device").c_str()) ? hardware : others)
            .emplace_back(name);
    }

    std::vector<Adapter> sixBytes;
    std::vector<Adapter> anyLength;
    for (std::string& name : hardware) {
        if (std::optional<Adapter> a = Candidate(net, std::move(name)))
            (a->bytes.size() == 6 ? sixBytes : anyLength).push_back(std::move(*a));
    }
    if (!sixBytes.empty()) {
        const Adapter* best = &sixBytes.front();
        if (sixBytes.size() > 1) {
            // A permanent address first, then the lowest index, then the name.
            std::vector<Adapter> permanent;
            for (Adapter& a : sixBytes) {
                if (IntAttribute(net, a.name, "addr_assign_type") == kNetAddrPermanent)
                    permanent.push_back(std::move(a));
            }
            if (!permanent.empty()) sixBytes = std::move(permanent);
            best = sixBytes.size() > 1 ? LowestIndex(net, sixBytes) : &sixBytes.front();
        }
        return MacText(std::span<const std::uint8_t, 6>(best->bytes.data(), 6));
    }

    for (std::string& name : others) {
        if (std::optional<Adapter> a = Candidate(net, std::move(name)))
            anyLength.push_back(std::move(*a));
    }
    if (anyLength.empty()) return std::string(kMacNotFound);
    const Adapter* best = anyLength.size() > 1 ? LowestIndex(net, anyLength) : &anyLength.front();
    return MacTextFromSystem(best->address);
}

std::string LinuxIdentityProbes::GetPcName() {
    const std::optional<std::string> name = m_options.hostName();
    if (!name) return {};
    const std::optional<std::string> gbk = Utf8ToGbk(name->substr(0, name->find('\0')));
    if (!gbk) return {};
    return CutGbk(*gbk, kMaxPcName);
}

std::filesystem::path LinuxIdentityProbes::SettingsFolder() {
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        base = config;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = home + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base == "/") base.clear();
    return base + "/qelv";
}

std::string LinuxIdentityProbes::GetWindowsDir() {
    const std::filesystem::path folder = SettingsFolder();
    if (folder.empty()) return {};
    const std::optional<std::string> gbk = Utf8ToGbk(folder.native());
    if (!gbk || gbk->size() > kMaxWindowsDir) return {};
    return *gbk;
}

int LinuxIdentityProbes::GetChassisType() {
    return ReadInt(Sys("class/dmi/id/chassis_type")).value_or(2);
}

int LinuxIdentityProbes::GetBatteryFlag() {
    const fs::path supplies = Sys("class/power_supply");
    if (!Exists(supplies)) return 255;
    bool any = false;
    bool charging = false;
    int sum = 0;
    int count = 0;
    for (const std::string& name : SortedNames(supplies)) {
        const fs::path dir = supplies / name;
        if (ReadLine(dir / "type") != "Battery") continue;
        // Mice, keyboards and headsets report their own batteries with scope "Device".
        if (ReadLine(dir / "scope") == "Device") continue;
        if (ReadLine(dir / "present") == "0") continue;
        any = true;
        if (ReadLine(dir / "status") == "Charging") charging = true;
        const std::optional<int> percent = BatteryPercent(dir);
        if (!percent) return 255;
        sum += *percent;
        ++count;
    }
    if (!any) return 128;
    return LevelFlag(sum / count) + (charging ? 8 : 0);
}

std::unique_ptr<IdentityProbes> CreateIdentityProbes() {
    return std::make_unique<LinuxIdentityProbes>();
}

}  // namespace qelv
