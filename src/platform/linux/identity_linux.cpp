#include "platform/linux/identity_linux.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <uuid/uuid.h>
#include <QString>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/gbk.h"

namespace qelv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxPcName = 15;
constexpr std::size_t kMaxWindowsDir = 253;
constexpr int kArphrdLoopback = 772;
constexpr int kNetAddrPermanent = 0;

// A whole sysfs attribute, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const fs::path& path, std::size_t limit = 4096) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The attribute's text without the trailing line feed and blanks.
std::string ReadLine(const fs::path& path) {
    std::string text = ReadFile(path).value_or(std::string());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::optional<int> ReadInt(const fs::path& path) {
    const std::string text = ReadLine(path);
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// Entry names of a folder in name order; empty when it cannot be listed.
std::vector<std::string> SortedNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
bool IsPhysical(const fs::path& disk) { return Exists(disk / "device"); }

// The disk in sys/block that is, or holds as a partition, the named block device.
std::optional<std::string> DiskOwning(const fs::path& block,
                                      const std::function<bool(const fs::path&)>& matches) {
    for (const std::string& name : SortedNames(block)) {
        const fs::path disk = block / name;
        if (matches(disk)) return name;
        for (const std::string& sub : SortedNames(disk)) {
            // Partitions are named after their disk ("sda2", "nvme0n1p2").
            if (!sub.starts_with(name) || sub == name) continue;
            const fs::path part = disk / sub;
            if (Exists(part / "partition") && matches(part)) return name;
        }
    }
    return std::nullopt;
}

// The physical disk beneath "/", following device-mapper and RAID slaves.
std::optional<std::string> RootDisk(const fs::path& block, const std::string& device) {
    if (device.empty()) return std::nullopt;
    std::optional<std::string> disk = DiskOwning(
        block, [&device](const fs::path& entry) { return ReadLine(entry / "dev") == device; });
    for (int depth = 0; disk && !IsPhysical(block / *disk); ++depth) {
        const std::vector<std::string> slaves = SortedNames(block / *disk / "slaves");
        if (depth == 8 || slaves.empty()) return std::nullopt;
        const std::string slave = slaves.front();
        disk = DiskOwning(block,
                          [&slave](const fs::path& entry) { return entry.filename() == slave; });
    }
    return disk;
}

std::optional<std::string> FirstFixedDisk(const fs::path& block) {
    for (const std::string& name : SortedNames(block)) {
        const fs::path disk = block / name;
        if (!IsPhysical(disk) || ReadLine(disk / "removable") == "1") continue;
        if (ReadLine(disk / "size") == "0") continue;
        return name;
    }
    return std::nullopt;
}

// The unit serial number page: four header bytes, then the page's length of serial bytes.
std::optional<std::string> SerialFromVpdPage(const fs::path& path) {
    const std::optional<std::string> page = ReadFile(path);
    if (!page) return std::nullopt;
    if (page->size() < 4 || static_cast<unsigned char>((*page)[1]) != 0x80) return std::string();
    const std::size_t length =
        (static_cast<unsigned char>((*page)[2]) << 8) | static_cast<unsigned char>((*page)[3]);
    return SerialFromText(std::string_view(*page).substr(4, length));
}

struct Adapter {
    std::string name;
    int index = INT_MAX;
    std::string address;  // as the system writes it
    std::vector<std::uint8_t> bytes;
    bool loopback = false;
    bool hardware = false;
    bool permanent = false;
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

std::vector<Adapter> ListAdapters(const fs::path& net) {
    std::vector<Adapter> adapters;
    for (const std::string& name : SortedNames(net)) {
        const fs::path dir = net / name;
        Adapter a;
        a.name = name;
        a.index = ReadInt(dir / "ifindex").value_or(INT_MAX);
        a.address = ReadLine(dir / "address");
        a.bytes = ParseAddress(a.address);
        a.loopback = ReadInt(dir / "type") == kArphrdLoopback;
        a.hardware = Exists(dir / "device");
        a.permanent = ReadInt(dir / "addr_assign_type") == kNetAddrPermanent;
        adapters.push_back(std::move(a));
    }
    return adapters;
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

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return {};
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
    const fs::path block = Sys("block");
    std::optional<std::string> disk = RootDisk(block, m_options.rootDevice());
    if (!disk) disk = FirstFixedDisk(block);
    if (!disk) return {};
    const fs::path dir = block / *disk;
    if (std::optional<std::string> serial = SerialFromVpdPage(dir / "device" / "vpd_pg80"))
        return *serial;
    for (const fs::path& path : {dir / "device" / "serial", dir / "serial"}) {
        if (std::optional<std::string> serial = ReadFile(path)) return SerialFromText(*serial);
    }
    return {};
}

std::string LinuxIdentityProbes::GetNetId() {
    const std::vector<Adapter> adapters = ListAdapters(Sys("class/net"));
    const Adapter* best = nullptr;
    auto rank = [](const Adapter& a) { return std::tuple(!a.permanent, a.index, a.name); };
    for (const Adapter& a : adapters) {
        if (a.loopback || !a.hardware || a.bytes.size() != 6 || !NonZero(a.bytes)) continue;
        if (!best || rank(a) < rank(*best)) best = &a;
    }
    if (best) return MacText(std::span<const std::uint8_t, 6>(best->bytes.data(), 6));

    for (const Adapter& a : adapters) {
        if (a.loopback || a.bytes.empty() || !NonZero(a.bytes)) continue;
        if (!best || std::tie(a.index, a.name) < std::tie(best->index, best->name)) best = &a;
    }
    if (best) return MacTextFromSystem(best->address);
    return std::string(kMacNotFound);
}

std::string LinuxIdentityProbes::GetPcName() {
    const std::optional<std::string> name = m_options.hostName();
    if (!name) return {};
    const std::optional<std::string> gbk = Utf8ToGbk(name->substr(0, name->find('\0')));
    if (!gbk) return {};
    return CutGbk(*gbk, kMaxPcName);
}

std::string LinuxIdentityProbes::GetWindowsDir() {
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
    const std::optional<std::string> gbk = Utf8ToGbk(base + "/qelv");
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

std::unique_ptr<IdentityProbes> MakeIdentityProbes() {
    return std::make_unique<LinuxIdentityProbes>();
}

}  // namespace qelv
