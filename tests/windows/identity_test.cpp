/*
 * Checks what identifies a Windows machine in two ways: with fixed inputs put in through Options,
 * and with the machine's real values, where the test knows just a form or a range, or asks the
 * system itself and compares. The probe tests start from SystemOptions and replace at most one
 * source, cpuid or smbios. The folder test changes APPDATA for the whole process and relies on
 * EnvironmentVariable to put it back.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "core/identity.h"
#include "platform/backends.h"
#include "platform/folders.h"
#include "platform/windows/folders.h"
#include "platform/windows/net_adapters.h"
#include "platform/windows/text_codec.h"
#include "platform/windows/windows_identity_probes.h"

namespace qelv {
namespace {

// regex_match must cover the whole text, so the patterns need no anchors.
bool Matches(const std::string& text, const char* pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// Throws when the file does not open, as an empty vector would pass for a table without entries.
std::vector<std::uint8_t> ReadTable(const std::string& name) {
    std::ifstream in(std::string(QELV_TEST_DATA) + "/smbios/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowsIdentity, GuidTextsAreNewAndInRegistryForm) {
    WindowsIdentityProbes probes(WindowsIdentityProbes::SystemOptions());
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        const std::string guid = probes.NewGuidText();
        EXPECT_TRUE(Matches(guid, R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})")) << guid;
        seen.insert(guid);
    }
    // The set drops duplicates, so three entries prove that no GUID came twice.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(WindowsIdentity, ProcessorTextOfThisMachineAndOfGivenRegisters) {
    // Seven groups of one to eight digits: leading zeros are not written.
    EXPECT_TRUE(Matches(WindowsIdentityProbes(WindowsIdentityProbes::SystemOptions()).GetCpuId(),
                        "[0-9A-F]{1,8}(-[0-9A-F]{1,8}){6}"));
    WindowsIdentityProbes::Options options = WindowsIdentityProbes::SystemOptions();
    // Leaf 0 gives all four values to the text, any other leaf all but its second: 0x0B100800 is
    // absent from the expected text. 0xD comes out as D, unpadded.
    options.cpuid = [](std::uint32_t leaf) {
        return leaf == 0 ? CpuidRegisters{0xD, 0x756E6547, 0x6C65746E, 0x49656E69}
                         : CpuidRegisters{0x206A7, 0x0B100800, 0x1FBAE3FF, 0xBFEBFBFF};
    };
    EXPECT_EQ(WindowsIdentityProbes(options).GetCpuId(),
              "D-756E6547-6C65746E-49656E69-206A7-1FBAE3FF-BFEBFBFF");
}

TEST(WindowsIdentity, ComputerNameAndWindowsDirectoryAreTheSystemsInGbk) {
    WindowsIdentityProbes probes(WindowsIdentityProbes::SystemOptions());
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // On success size becomes the length without the terminating null, which the view below
    // depends on.
    ASSERT_TRUE(::GetComputerNameW(name, &size));
    const std::string pcName = probes.GetPcName();
    EXPECT_FALSE(pcName.empty());
    EXPECT_LE(pcName.size(), 15u);
    // The cut is at 15 bytes of GBK, not 15 characters: eight Chinese characters take 16 bytes, so
    // the last one would lose its second half.
    EXPECT_EQ(pcName, GbkFromWide(std::wstring_view(name, size)).value().substr(0, 15));

    const std::string windows = probes.GetWindowsDir();
    EXPECT_FALSE(windows.empty());
    EXPECT_LE(windows.size(), 253u);
    EXPECT_EQ(windows, GbkFromWide(WindowsDirectory().native()).value());
}

TEST(WindowsIdentity, DiskAndNetworkTextsHaveTheirForms) {
    WindowsIdentityProbes probes(WindowsIdentityProbes::SystemOptions());
    // The serial may be empty here: reading it needs rights or a driver that may be missing.
    const std::string disk = probes.GetDiskId();
    EXPECT_LE(disk.size(), 20u);
    EXPECT_EQ(disk.find('\0'), std::string::npos);
    const std::string net = probes.GetNetId();
    EXPECT_TRUE(net == kMacNotFound || Matches(net, "([0-9A-F]{2}-){5}[0-9A-F]{2}")) << net;
    const std::string listed = MacByAdapterList();
    EXPECT_TRUE(listed == kMacNotFound || Matches(listed, "([0-9A-F]{2}-){5}[0-9A-F]{2}"))
        << listed;
}

TEST(WindowsIdentity, ChassisFromTheFirmwareTable) {
    struct Row {
        const char* file;  // nullptr: no table
        int chassis;
    };
    const Row rows[] = {{"desktop.bin", 3}, {"two_enclosures.bin", 9}, {nullptr, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file ? row.file : "none");
        WindowsIdentityProbes::Options options = WindowsIdentityProbes::SystemOptions();
        // Capturing row by reference holds because the probe is used up within the same turn of
        // the loop.
        options.smbios = [&row]() -> std::optional<std::vector<std::uint8_t>> {
            if (row.file == nullptr) return std::nullopt;
            return ReadTable(row.file);
        };
        EXPECT_EQ(WindowsIdentityProbes(options).GetChassisType(), row.chassis);
    }
    const int chassis =
        WindowsIdentityProbes(WindowsIdentityProbes::SystemOptions()).GetChassisType();
    EXPECT_GE(chassis, 1);
    // SMBIOS keeps a lock flag in bit 7 of the chassis byte, so a value above 0x7F would mean that
    // the flag was not masked off.
    EXPECT_LE(chassis, 0x7F);
}

TEST(WindowsIdentity, MachineTypeOfThisMachine) {
    WindowsIdentityProbes probes(WindowsIdentityProbes::SystemOptions());
    SYSTEM_POWER_STATUS status{};
    ASSERT_TRUE(::GetSystemPowerStatus(&status));
    EXPECT_EQ(probes.GetBatteryFlag(), status.BatteryFlag);
    // std::stoi throws when the text does not begin with a number, which gtest reports as a
    // failure.
    const int type = std::stoi(MachineTypeText(probes));
    // The range has a gap: 24 and 26 pass, 25 does not.
    EXPECT_TRUE((type >= 3 && type <= 24) || (type >= 26 && type <= 37)) << type;
}

// Sets a variable for one scope and restores it in the destructor, so an early return from a test
// leaves nothing behind. Two objects for the same name must be nested, as the later one saves what
// the earlier one set.
class EnvironmentVariable {
public:
    EnvironmentVariable(const wchar_t* name, const wchar_t* value) : m_name(name) {
        wchar_t old[32768];
        const DWORD length = ::GetEnvironmentVariableW(name, old, 32768);
        // A length of 0 means unset or empty, and the destructor then removes the variable. From
        // 32768 on, the result would be the size needed, not a length copied.
        if (length > 0 && length < 32768) m_old = std::wstring(old, length);
        ::SetEnvironmentVariableW(name, value);
    }
    ~EnvironmentVariable() { ::SetEnvironmentVariableW(m_name, m_old ? m_old->c_str() : nullptr); }

private:
    // The pointer alone is kept, so the name must outlive the object, as a literal does.
    const wchar_t* m_name;
    std::optional<std::wstring> m_old;
};

TEST(WindowsFolders, SettingsFolderIsPerUser) {
    const std::filesystem::path folder = UserConfigFolder();
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_EQ(folder.filename(), L"qelv");
    {
        // The two Chinese characters must come through unchanged, which a detour through a narrow
        // code page could spoil.
        const EnvironmentVariable appData(L"APPDATA", L"D:\\Profiles\\\x5F20\x4E09");
        EXPECT_EQ(UserConfigFolder(), std::filesystem::path(L"D:\\Profiles\\\x5F20\x4E09\\qelv"));
    }
    {
        // A relative value would put the file wherever the program was started.
        const EnvironmentVariable appData(L"APPDATA", L"relative");
        EXPECT_TRUE(UserConfigFolder().is_absolute());
        EXPECT_EQ(UserConfigFolder().filename(), L"qelv");
    }
}

TEST(WindowsIdentity, DiagnosticsTextOfThisMachine) {
    WindowsIdentityProbes probes(WindowsIdentityProbes::SystemOptions());
    const std::string text = DiagnosticsText("0123456789abcdef0123456789abcdef", probes);
    // rfind from position 0 can match at the very start only, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("pcid:0123456789abcdef0123456789abcdef\r\nPcName:", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nCpu:"), std::string::npos);
    EXPECT_NE(text.find("\r\nHd:"), std::string::npos);
    EXPECT_NE(text.find("\r\nNet:"), std::string::npos);
    EXPECT_TRUE(Matches(ComposePcId("{G}", "t", probes), "[0-9a-f]{32}"));
}

}  // namespace
}  // namespace qelv
