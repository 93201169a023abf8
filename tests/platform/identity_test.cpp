/*
 * Checks what the Linux probes report about a machine, first with prepared inputs and then on the
 * real system. Most tests choose a fixture tree, wrap it in options from FakeOptions, build a
 * LinuxIdentityProbes and compare one answer with a table of expected values. Tests that alter
 * files work on a TempTree copy, and those that depend on environment variables set them through
 * ScopedEnv before asking. The tests on CreateIdentityProbes cannot know the values in advance, so
 * they check form, length limits and agreement between calls.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/identity.h"
#include "core/md5.h"
#include "platform/backends.h"
#include "platform/linux/folders.h"
#include "platform/linux/linux_identity_probes.h"

namespace qelv {
namespace {

namespace fs = std::filesystem;

// The name is not checked here: "no_such_tree" is passed on purpose by many tests to stand for a
// system without any of the expected folders.
fs::path Tree(const std::string& name) { return fs::path(QELV_TEST_DATA) / "sysfs" / name; }

// Replaces each outside source at once: files come from root, and the root device, CPU registers
// and host name come from lambdas. A test then overrides the one source it is about. The default
// "0:0" serves tests that do not ask for the disk.
LinuxIdentityProbes::Options FakeOptions(const fs::path& root, std::string rootDevice = "0:0") {
    LinuxIdentityProbes::Options options;
    options.root = root;
    // The string is captured by value, so the options and probes copied from them may outlive the
    // argument.
    options.rootDevice = [rootDevice] { return rootDevice; };
    options.cpuid = [](std::uint32_t leaf) {
        return leaf == 0 ? CpuidRegisters{0xD, 0x756E6547, 0x6C65746E, 0x49656E69}
                         : CpuidRegisters{0x206A7, 0x0B100800, 0x1FBAE3FF, 0xBFEBFBFF};
    };
    options.hostName = [] { return std::optional<std::string>("fake-host"); };
    return options;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so it must outlive the object; the callers here pass
    // literals. A null value unsets the variable, which is a different case from setting it to an
    // empty text.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied before the variable changes, because the pointer from getenv may
        // not survive setenv. If there was none, m_old stays empty and the destructor unsets the
        // variable again.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly after another test had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A copy of a fixture tree that a test may change.
class TempTree {
public:
    // The path is made of the process id and the tree name, so parallel test processes do not
    // meet. Within one process two live copies of the same tree would share a folder, and the
    // second constructor would delete the first one's files.
    explicit TempTree(const std::string& name) {
        m_path = fs::temp_directory_path() /
                 ("qelv_identity_" + std::to_string(::getpid()) + "_" + name);
        // Leftovers under the same name must go first, since copying onto existing files fails.
        fs::remove_all(m_path);
        // Without an option for symbolic links the copy follows them, so linked folders arrive as
        // plain ones. LinkedTreeSameWithAndWithoutLinks depends on this.
        fs::copy(Tree(name), m_path, fs::copy_options::recursive);
    }
    ~TempTree() {
        std::error_code error;
        // The overload with an error code keeps a failed clean-up from throwing out of the
        // destructor.
        fs::remove_all(m_path, error);
    }
    const fs::path& path() const { return m_path; }
    // Replaces the whole content of the file. The folder must exist already, as the stream creates
    // none, and a failed write is not reported.
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(m_path / relative, std::ios::binary | std::ios::trunc) << text;
    }

private:
    fs::path m_path;
};

TEST(LinuxIdentityDisk, FakeTrees) {
    struct Row {
        const char* name;
        const char* tree;
        const char* rootDevice;
        // Rows that leave this out expect the empty text, the answer when no disk serial can be
        // had.
        std::string serial{};
    };
    // Blanks belong to the expected serials: five before the 15 characters of "WD-WCC4N1234567"
    // and six after the 14 of "S4EWNX0N123456", 20 in both cases. The root device decides first,
    // so "8:0" yields the removable stick; only with an unknown root such as "0:31" is the stick
    // passed over for the fixed disk.
    const Row rows[] = {
        {.name = "SataRootOnPartition",
         .tree = "disk_sata",
         .rootDevice = "8:18",
         .serial = "     WD-WCC4N1234567"},
        {.name = "SataRootOnWholeDisk",
         .tree = "disk_sata",
         .rootDevice = "8:0",
         .serial = "USBSTICK0001"},
        {.name = "SataUnknownRootSkipsRemovableAndLoop",
         .tree = "disk_sata",
         .rootDevice = "0:31",
         .serial = "     WD-WCC4N1234567"},
        {.name = "NvmeRootOnPartition",
         .tree = "disk_nvme",
         .rootDevice = "259:2",
         .serial = "S4EWNX0N123456      "},
        {.name = "NvmeRootOnMappedDevice",
         .tree = "disk_nvme",
         .rootDevice = "253:0",
         .serial = "S4EWNX0N123456      "},
        {.name = "NvmeUnknownRoot",
         .tree = "disk_nvme",
         .rootDevice = "",
         .serial = "S4EWNX0N123456      "},
        {.name = "VirtioRootOnPartition",
         .tree = "disk_virtio",
         .rootDevice = "254:1",
         .serial = "1656636569207012"},
        {.name = "VirtioRootOnZram",
         .tree = "disk_virtio",
         .rootDevice = "252:0",
         .serial = "1656636569207012"},
        {.name = "OnlyVirtualDevices", .tree = "disk_virtual_only", .rootDevice = "7:0"},
        {.name = "NoSerialSource", .tree = "disk_no_serial", .rootDevice = "8:0"},
        {.name = "DamagedSerialPage", .tree = "disk_no_serial", .rootDevice = "8:16"},
        {.name = "NoSysfs", .tree = "no_such_tree", .rootDevice = "8:0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LinuxIdentityProbes probes(FakeOptions(Tree(row.tree), row.rootDevice));
        EXPECT_EQ(probes.GetDiskId(), row.serial);
    }
}

// A tree laid out as the kernel does it: sys/block and sys/dev/block link into sys/devices, and
// "slaves" link to the disks or partitions beneath. Each row is asked once through the links and
// once from a copy without sys/dev and with every link made a plain folder, where only the walk
// over sys/block can answer: both must agree.
TEST(LinuxIdentityDisk, LinkedTreeSameWithAndWithoutLinks) {
    // Here each row carries one expected serial for two probes, so a difference between the two
    // ways of searching shows up as a failure of one of them.
    struct Row {
        const char* name;
        const char* rootDevice;
        std::string serial;
    };
    const Row rows[] = {
        {"WholeDisk", "8:16", "SDB-SERIAL-0002"},
        {"Partition", "259:2", "S5GXNF0R654321"},
        {"MappedPartition", "253:0", "S5GXNF0R654321"},
        // Of the RAID's two whole-disk slaves the first by name counts, not the first fixed disk.
        {"RaidFirstSlaveByName", "9:0", "SDA-SERIAL-0001"},
        {"LoopWithoutSlavesFirstFixedDisk", "7:0", "S5GXNF0R654321"},
        {"NoSuchDeviceFirstFixedDisk", "0:40", "S5GXNF0R654321"},
    };
    TempTree plain("disk_linked");
    fs::remove_all(plain.path() / "sys" / "dev");
    // If the copy had kept its links, the second probe could still follow them and the comparison
    // would prove nothing, so the test stops here.
    ASSERT_FALSE(fs::is_symlink(plain.path() / "sys" / "block" / "md0" / "slaves" / "sda"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LinuxIdentityProbes linked(FakeOptions(Tree("disk_linked"), row.rootDevice));
        LinuxIdentityProbes walked(FakeOptions(plain.path(), row.rootDevice));
        EXPECT_EQ(linked.GetDiskId(), row.serial);
        EXPECT_EQ(walked.GetDiskId(), row.serial);
    }
}

// A link that names no device, or an entry that is no link, leaves the answer to the walk.
TEST(LinuxIdentityDisk, UnusableLinksFallBackToTheWalk) {
    TempTree tree("disk_sata");
    const fs::path links = tree.path() / "sys" / "dev" / "block";
    // The fixture's own links have to go first, or they would answer and the fall-back would not
    // be reached.
    fs::remove_all(links);
    // This creates the parent folder as well, which the symbolic link below needs. The entry "8:0"
    // is a real folder where a link is expected.
    fs::create_directories(links / "8:0");
    // The target is relative to the folder holding the link, so it resolves to sys/dev, which
    // describes no block device.
    fs::create_symlink("..", links / "8:18");
    LinuxIdentityProbes partition(FakeOptions(tree.path(), "8:18"));
    EXPECT_EQ(partition.GetDiskId(), "     WD-WCC4N1234567");
    LinuxIdentityProbes wholeDisk(FakeOptions(tree.path(), "8:0"));
    EXPECT_EQ(wholeDisk.GetDiskId(), "USBSTICK0001");
}

// Hardware adapters answer in upper case, while an address taken from a virtual adapter keeps its
// lower case and only has its colons turned into dashes. An all-zero address counts as none, so
// that tree gives the same fixed text as one without adapters.
TEST(LinuxIdentityNet, FakeTrees) {
    struct Row {
        const char* name;
        const char* tree;
        const char* text;
    };
    const Row rows[] = {
        // Permanent address before a lower index with a randomised one; upper case, "00" kept.
        {"HardwarePermanentFirst", "net_hardware", "00-1A-2B-3C-4D-5E"},
        {"VirtualOnlyAsTheSystemWritesIt", "net_virtual", "0e-ab-cd-00-00-01"},
        {"AllZero", "net_all_zero", "mac not found"},
        {"LoopbackOnly", "net_loopback_only", "mac not found"},
        {"NoSysfs", "no_such_tree", "mac not found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LinuxIdentityProbes probes(FakeOptions(Tree(row.tree)));
        EXPECT_EQ(probes.GetNetId(), row.text);
    }
}

// The choice among several adapters, on copies of one tree with a few attributes changed.
TEST(LinuxIdentityNet, ChoiceRules) {
    struct Row {
        const char* name;
        // Pairs of a path beneath sys/class/net and the new content of that file.
        std::vector<std::pair<std::string, std::string>> writes;
        const char* text;
    };
    // In the unchanged tree enp3s0 wins with 00-1A-2B-3C-4D-5E. Marking it as set by hand (3)
    // leaves eth1 as the permanent one, and marking both as random (1) lets the lowest index
    // decide. With equal indexes the name decides, "enp3s0" before "eth1", and an index that is no
    // number sorts behind the readable ones.
    const Row rows[] = {
        {"OnlyPermanentLeft", {{"enp3s0/addr_assign_type", "3\n"}}, "00-00-00-00-00-07"},
        {"NoPermanentLowestIndex",
         {{"enp3s0/addr_assign_type", "1\n"}, {"eth1/addr_assign_type", "1\n"}},
         "AA-BB-CC-DD-EE-01"},
        {"SameIndexByName", {{"enp3s0/ifindex", "7\n"}}, "00-1A-2B-3C-4D-5E"},
        {"UnreadableIndexLast", {{"enp3s0/ifindex", "x\n"}}, "00-00-00-00-00-07"},
        {"LoopbackTypeWithDevice", {{"enp3s0/type", "772\n"}}, "00-00-00-00-00-07"},
        // No six-byte hardware address: every adapter with some address competes by index.
        {"ShortHardwareAddressBeforeVirtual",
         {{"enp3s0/address", "00:00:00:00:00:00\n"},
          {"eth1/address", "00:00:00:00:00:00\n"},
          {"wlan0/address", "aa:bb:cc\n"}},
         "aa-bb-cc"},
        {"VirtualWhenHardwareIsZero",
         {{"enp3s0/address", "00:00:00:00:00:00\n"},
          {"eth1/address", "00:00:00:00:00:00\n"},
          {"wlan0/address", "\n"}},
         "02-42-ac-11-00-02"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh copy; otherwise the writes of earlier rows would still be
        // in force.
        TempTree tree("net_hardware");
        for (const auto& [file, text] : row.writes) tree.Write("sys/class/net/" + file, text);
        LinuxIdentityProbes probes(FakeOptions(tree.path()));
        EXPECT_EQ(probes.GetNetId(), row.text);
    }
}

// One probes object must not remember its first answer. Once the address of enp3s0 is zeroed, that
// adapter no longer counts, and the next call names the other permanent one.
TEST(LinuxIdentityNet, AsksAgainAtEveryCall) {
    TempTree tree("net_hardware");
    LinuxIdentityProbes probes(FakeOptions(tree.path()));
    EXPECT_EQ(probes.GetNetId(), "00-1A-2B-3C-4D-5E");
    tree.Write("sys/class/net/enp3s0/address", "00:00:00:00:00:00\n");
    EXPECT_EQ(probes.GetNetId(), "00-00-00-00-00-07");
}

// The probe passes numbers on unjudged, even 35. Text that is no number and a missing file both
// give 2. Which numbers count as an enclosure is left to MachineTypeText.
TEST(LinuxIdentityChassis, FakeTrees) {
    struct Row {
        const char* tree;
        int chassis;
    };
    const Row rows[] = {
        {"dmi_desktop", 3}, {"dmi_notebook", 10}, {"dmi_top", 24},
        {"dmi_above", 35},  {"dmi_garbage", 2},   {"no_such_tree", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tree);
        LinuxIdentityProbes probes(FakeOptions(Tree(row.tree)));
        EXPECT_EQ(probes.GetChassisType(), row.chassis);
    }
}

// The values follow the battery flag of Windows: 1 high, 2 low, 4 critical, 8 charging, 128 no
// battery, 255 unknown. Bits add up, so charging at a high level is 8 + 1 = 9, and 0 means a level
// in between without charging. A folder without a system battery gives 128, whereas a missing
// folder gives 255.
TEST(LinuxIdentityPower, FakeTrees) {
    struct Row {
        const char* tree;
        int flag;
    };
    const Row rows[] = {
        {"power_none", 128},    {"power_mouse", 128},  {"power_absent", 128},
        {"power_charging", 9},  {"power_high", 1},     {"power_normal", 0},
        {"power_low", 2},       {"power_critical", 4}, {"power_level_only", 2},
        {"power_unknown", 255}, {"power_two", 8},      {"no_such_tree", 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tree);
        LinuxIdentityProbes probes(FakeOptions(Tree(row.tree)));
        EXPECT_EQ(probes.GetBatteryFlag(), row.flag);
    }
}

// Each tree supplies one half of the input and the other half falls to its default. For dmi_above
// the chassis 35 is beyond the accepted 24, so the battery decides; its flag is 255 and the type
// becomes 34. For power_critical the chassis is 2, too low to count, and flag 4 gives 27.
TEST(MachineTypeText, ChassisThenBattery) {
    struct Row {
        const char* tree;
        const char* type;
    };
    const Row rows[] = {
        {"dmi_desktop", "3"},      // the battery is not looked at
        {"dmi_above", "34"},       // no power_supply folder: status unknown
        {"power_none", "30"},      // no enclosure, no battery
        {"power_charging", "36"},  // charging at a high level is flag 9
        {"power_critical", "27"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tree);
        LinuxIdentityProbes probes(FakeOptions(Tree(row.tree)));
        EXPECT_EQ(MachineTypeText(probes), row.type);
    }
}

// The text joins seven registers in upper-case hex without leading zeros: four of leaf 0, then
// three of leaf 1. The second register of leaf 1 is left out, which the 0xFFFFFFFF there makes
// visible.
TEST(LinuxIdentityCpu, InjectedRegistersLeafZeroThenOne) {
    std::vector<std::uint32_t> leaves;
    LinuxIdentityProbes::Options options = FakeOptions(Tree("no_such_tree"));
    // The vector is captured by reference to record the order of the queries, so it must outlive
    // the probes.
    options.cpuid = [&leaves](std::uint32_t leaf) {
        leaves.push_back(leaf);
        return leaf == 0 ? CpuidRegisters{0, 0x80000000, 1, 0xFFFFFFFF}
                         : CpuidRegisters{0xA, 0xFFFFFFFF, 0, 0xB0};
    };
    LinuxIdentityProbes probes(options);
    EXPECT_EQ(probes.GetCpuId(), "0-80000000-1-FFFFFFFF-A-0-B0");
    EXPECT_EQ(leaves, (std::vector<std::uint32_t>{0, 1}));
}

// The limit is 15 bytes of GBK text, not 15 characters. For the nine Chinese characters it would
// fall inside the eighth, so seven are kept, which is 14 bytes. A failed query and a name GBK
// cannot express both end in an empty text.
TEST(LinuxIdentityPcName, Rows) {
    struct Row {
        const char* name;
        std::optional<std::string> host;
        std::string text;
    };
    const Row rows[] = {
        {"Short", "build-7", "build-7"},
        {"FifteenWhole", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
        {"CutToFifteen", "DESKTOP-1234567890", "DESKTOP-1234567"},
        {"Failure", std::nullopt, ""},
        // Nine Chinese characters are 18 GBK bytes; the cut keeps whole characters.
        {"ChineseCutWhole",
         "\xE6\xB5\x8B\xE8\xAF\x95\xE6\x9C\xBA\xE5\x99\xA8\xE5\x90\x8D"
         "\xE5\xAD\x97\xE5\xBE\x88\xE9\x95\xBF\xE7\x9A\x84",
         "\xB2\xE2\xCA\xD4\xBB\xFA\xC6\xF7\xC3\xFB\xD7\xD6\xBA\xDC"},
        {"NotInGbk", "pc-\xF0\x9F\x98\x80", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LinuxIdentityProbes::Options options = FakeOptions(Tree("no_such_tree"));
        options.hostName = [host = row.host] { return host; };
        LinuxIdentityProbes probes(options);
        EXPECT_EQ(probes.GetPcName(), row.text);
    }
}

// The passwd entry's home of the user running the tests.
std::string PasswdHome() {
    // The entry lies in storage that later passwd calls may overwrite, hence the copy into a
    // string. It is null when the user has no entry, as can happen in containers.
    const struct passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST(LinuxIdentityWindowsDir, Rows) {
    struct Row {
        const char* name;
        // Null leaves the variable unset and "" sets it to nothing; both must lead to the folder
        // beneath HOME.
        const char* config = nullptr;
        const char* home = "/home/ann";
        // The same folder in two forms: GBK bytes here, which stay empty if the path does not fit
        // or cannot be converted, and the unconverted path below.
        std::string text{};  // GetWindowsDir
        std::string folder;  // UserConfigFolder
    };
    // The home has 241 bytes and "/.config/qelv" adds 13. That makes 254, one more than the 253
    // bytes GetWindowsDir may return.
    const std::string longHome = "/" + std::string(240, 'h');
    const std::string passwd = PasswdHome();
    // The passwd home has to be absolute too; if it is not, no folder is expected at all.
    const std::string passwdConfig = passwd.starts_with('/') ? passwd + "/.config/qelv" : "";
    const Row rows[] = {
        {.name = "ConfigHome",
         .config = "/home/ann/cfg",
         .text = "/home/ann/cfg/qelv",
         .folder = "/home/ann/cfg/qelv"},
        {.name = "ConfigHomeTrailingSlash",
         .config = "/home/ann/cfg/",
         .text = "/home/ann/cfg/qelv",
         .folder = "/home/ann/cfg/qelv"},
        {.name = "ConfigHomeRelativeIgnored",
         .config = "cfg",
         .text = "/home/ann/.config/qelv",
         .folder = "/home/ann/.config/qelv"},
        {.name = "ConfigHomeEmpty",
         .config = "",
         .text = "/home/ann/.config/qelv",
         .folder = "/home/ann/.config/qelv"},
        {.name = "ConfigHomeUnset",
         .text = "/home/ann/.config/qelv",
         .folder = "/home/ann/.config/qelv"},
        {.name = "ChineseInGbk",
         .home = "/home/\xE6\xB5\x8B",
         .text = "/home/\xB2\xE2/.config/qelv",
         .folder = "/home/\xE6\xB5\x8B/.config/qelv"},
        // Beyond the GBK text, but the folder itself is as good as any.
        {.name = "TooLong", .home = longHome.c_str(), .folder = longHome + "/.config/qelv"},
        {.name = "NotInGbk",
         .config = "/home/\xF0\x9F\x98\x80",
         .folder = "/home/\xF0\x9F\x98\x80/qelv"},
        {.name = "LatinNotInGbk",
         .home = "/home/mu\xC3\xB1oz",
         .folder = "/home/mu\xC3\xB1oz/.config/qelv"},
        {.name = "Hangul",
         .home = "/home/\xED\x95\x9C",
         .folder = "/home/\xED\x95\x9C/.config/qelv"},
        // A HOME that is no absolute path does not count: the passwd entry's home does.
        {.name = "HomeRelative", .home = "ann", .text = passwdConfig, .folder = passwdConfig},
        {.name = "HomeEmpty", .home = "", .text = passwdConfig, .folder = passwdConfig},
        {.name = "HomeUnset", .home = nullptr, .text = passwdConfig, .folder = passwdConfig},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both variables are set in every row, since the ones of the user running the tests would
        // otherwise decide the result. They are restored at the end of each pass.
        ScopedEnv config("XDG_CONFIG_HOME", row.config);
        ScopedEnv home("HOME", row.home);
        LinuxIdentityProbes probes(FakeOptions(Tree("no_such_tree")));
        EXPECT_EQ(probes.GetWindowsDir(), row.text);
        // Comparing the native text is stricter than comparing paths, which would accept a doubled
        // slash.
        EXPECT_EQ(UserConfigFolder().native(), row.folder);
    }
}

// The key's folder is found the same way as the settings folder, beneath its own variable.
TEST(UserFolders, DataFolder) {
    struct Row {
        const char* name;
        const char* data = nullptr;
        const char* home = "/home/ann";
        std::string folder;
    };
    const std::string passwd = PasswdHome();
    const Row rows[] = {
        {.name = "DataHome", .data = "/home/ann/data", .folder = "/home/ann/data/qelv"},
        {.name = "DataHomeTrailingSlash",
         .data = "/home/ann/data/",
         .folder = "/home/ann/data/qelv"},
        {.name = "DataHomeRelativeIgnored",
         .data = "data",
         .folder = "/home/ann/.local/share/qelv"},
        {.name = "DataHomeUnset", .folder = "/home/ann/.local/share/qelv"},
        {.name = "HomeRelative",
         .home = "ann",
         .folder = passwd.starts_with('/') ? passwd + "/.local/share/qelv" : ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedEnv data("XDG_DATA_HOME", row.data);
        // A decoy: the data folder must not be affected by the variable for settings.
        ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere");
        ScopedEnv home("HOME", row.home);
        EXPECT_EQ(UserDataFolder().native(), row.folder);
    }
}

TEST(LinuxIdentityWindowsDir, NotCreated) {
    const fs::path folder =
        fs::temp_directory_path() / ("qelv_identity_cfg_" + std::to_string(::getpid()));
    // The parent exists, so a missing "qelv" afterwards shows that the probe only names the folder
    // and does not make it.
    fs::create_directories(folder);
    ScopedEnv config("XDG_CONFIG_HOME", folder.c_str());
    LinuxIdentityProbes probes(LinuxIdentityProbes::SystemOptions());
    EXPECT_EQ(probes.GetWindowsDir(), (folder / "qelv").string());
    EXPECT_FALSE(fs::exists(folder / "qelv"));
    fs::remove_all(folder);
}

// These are used with regex_match, which has to cover the whole text, so no anchors are needed.
// The CPU groups take one to eight digits because leading zeros are dropped.
const std::regex kGuid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
const std::regex kCpu("[0-9A-F]{1,8}(-[0-9A-F]{1,8}){6}");
const std::regex kPairs("[0-9A-F]{2}(-[0-9A-F]{2}){5}");
const std::regex kPcId("[0-9a-f]{32}");

TEST(IdentityProbes, NewGuidTextDiffersEachCall) {
    std::unique_ptr<IdentityProbes> probes = CreateIdentityProbes();
    const std::string first = probes->NewGuidText();
    const std::string second = probes->NewGuidText();
    EXPECT_TRUE(std::regex_match(first, kGuid)) << first;
    EXPECT_TRUE(std::regex_match(second, kGuid)) << second;
    EXPECT_NE(first, second);
}

// Runs on whatever machine builds the project, so missing hardware must be acceptable: the disk
// serial and the folder may be empty, and the network text may be the "not found" one.
TEST(IdentityProbes, RealMachineGivesWellFormedTexts) {
    std::unique_ptr<IdentityProbes> probes = CreateIdentityProbes();

    const std::string cpu = probes->GetCpuId();
    EXPECT_TRUE(std::regex_match(cpu, kCpu)) << cpu;
    EXPECT_EQ(probes->GetCpuId(), cpu);

    const std::string disk = probes->GetDiskId();
    EXPECT_LE(disk.size(), 20u);
    EXPECT_EQ(disk.find('\0'), std::string::npos);

    const std::string net = probes->GetNetId();
    // Virtual adapters and addresses of other lengths keep the system's lower case, as in
    // "aa-bb-cc", and do not match kPairs. For them the test asks only that no colon is left.
    const bool systemForm = !net.empty() && net.find(':') == std::string::npos;
    EXPECT_TRUE(net == kMacNotFound || std::regex_match(net, kPairs) || systemForm) << net;

    EXPECT_LE(probes->GetPcName().size(), 15u);

    const std::string dir = probes->GetWindowsDir();
    EXPECT_LE(dir.size(), 253u);
    if (!dir.empty()) {
        EXPECT_TRUE(dir.ends_with("/qelv")) << dir;
    }

    const int flag = probes->GetBatteryFlag();
    // A level of 0, 1, 2 or 4, the same with 8 added for charging, or one of the two special
    // values 128 and 255.
    const std::set<int> flags = {0, 1, 2, 4, 8, 9, 10, 12, 128, 255};
    EXPECT_TRUE(flags.contains(flag)) << flag;

    const int type = std::stoi(MachineTypeText(*probes));
    // Enclosures give 3 to 24 and battery states 26 to 37; 25 lies between the two ranges and must
    // not appear.
    EXPECT_TRUE((type >= 3 && type <= 24) || (type >= 26 && type <= 37)) << type;

    const std::string pcId = ComposePcId(probes->NewGuidText(), "2024/1/5 9:03:07", *probes);
    EXPECT_TRUE(std::regex_match(pcId, kPcId)) << pcId;

    const std::string box = DiagnosticsText(pcId, *probes);
    // The lines are joined by CRLF with none after the last, so the box ends with the network
    // text. The CPU and network values asked for earlier must turn up unchanged.
    EXPECT_TRUE(box.starts_with("pcid:" + pcId + "\r\nPcName:")) << box;
    EXPECT_NE(box.find("\r\nCpu:" + cpu + "\r\nHd:"), std::string::npos) << box;
    EXPECT_TRUE(box.ends_with("\r\nNet:" + net)) << box;
}

}  // namespace
}  // namespace qelv
