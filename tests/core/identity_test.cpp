/*
 * Checks how facts about a machine become the texts that identify it: processor registers, disk
 * serials and network addresses each turn into a field, the fields are joined, and the joined text
 * is digested. Functions on plain values are fed rows of input and expected text. Functions that
 * ask the machine get a FakeIdentityProbes, whose fields hold the canned answers and whose calls
 * list records what was asked. The order of those calls is checked along with the results.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/identity.h"
#include "fakes/fake_identity_probes.h"
#include "fixture_file.h"
#include "identify_fixtures.h"

namespace qelv {
namespace {

struct CpuRow {
    const char* name;
    // Registers are listed as EAX, EBX, ECX, EDX, and the expected text takes them in that order.
    CpuidRegisters leaf0;
    CpuidRegisters leaf1;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the bytes of the struct, so it has to stay in the namespace of CpuRow.
void PrintTo(const CpuRow& row, std::ostream* out) { *out << row.name; }

// The text has the four registers of leaf 0, then the first, third and fourth of leaf 1. Each is
// upper-case hex without leading zeros, so 0x000206A7 becomes 206A7 and a zero register a single
// 0. EBX of leaf 1 is left out: 0x0B100800 has no place in the first row's text. On x86 it carries
// the APIC ID of the core that ran the instruction, so it can differ between two runs on one
// machine.
const CpuRow kCpuRows[] = {
    {"GenuineIntelSandyBridge",
     {0x0000000D, 0x756E6547, 0x6C65746E, 0x49656E69},
     {0x000206A7, 0x0B100800, 0x1FBAE3FF, 0xBFEBFBFF},
     "D-756E6547-6C65746E-49656E69-206A7-1FBAE3FF-BFEBFBFF"},
    {"AllZero", {0, 0, 0, 0}, {0, 0, 0, 0}, "0-0-0-0-0-0-0"},
    {"TopBitsSet",
     {0xFFFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE},
     {0x80000000, 0x12345678, 0xFFFFFFFF, 0x8000000F},
     "FFFFFFFF-80000000-80000001-FFFFFFFE-80000000-FFFFFFFF-8000000F"},
    {"Leaf1EbxNeverUsed", {1, 2, 3, 4}, {5, 0xDEADBEEF, 0xA, 0xB}, "1-2-3-4-5-A-B"},
    {"ZeroBetweenSeparators", {0x10, 0, 0xabc, 0}, {0, 7, 0, 0x0F00}, "10-0-ABC-0-0-0-F00"},
};

class CpuIdTextTest : public testing::TestWithParam<CpuRow> {};

TEST_P(CpuIdTextTest, WritesSevenFields) {
    const CpuRow& row = GetParam();
    EXPECT_EQ(CpuIdText(row.leaf0, row.leaf1), row.text);
}

INSTANTIATE_TEST_SUITE_P(Registers, CpuIdTextTest, testing::ValuesIn(kCpuRows),
                         [](const testing::TestParamInfo<CpuRow>& row) {
                             // This becomes the last part of the test's name, so row names must be
                             // unique and free of blanks and punctuation.
                             return std::string(row.param.name);
                         });

TEST(SerialFromIdentify, Fixtures) {
    for (const test::IdentifyFixture& row : test::kIdentifyFixtures) {
        SCOPED_TRACE(row.file);
        const std::vector<std::uint8_t> buffer =
            test::FixtureBytes(std::string("identify/") + row.file);
        // A short buffer gives an empty serial, which is also what all_zero.bin expects, so a
        // truncated fixture could pass unnoticed without this check.
        ASSERT_EQ(buffer.size(), 512u);
        EXPECT_EQ(SerialFromIdentify(buffer), row.serial);
    }
}

TEST(SerialFromIdentify, ShortBufferGivesEmpty) {
    // ATA puts the serial number in bytes 20 to 39, so 39 bytes lack its last character. The
    // answer is empty, not the 19 characters that are there.
    const std::vector<std::uint8_t> buffer(39, 'A');
    EXPECT_EQ(SerialFromIdentify(buffer), "");
}

TEST(SwapBytePairs, OddLastByteStays) {
    std::uint8_t bytes[] = {'a', 'b', 'c', 'd', 'e'};
    SwapBytePairs(bytes, 5);
    EXPECT_EQ(std::string(bytes, bytes + 5), "badce");
    // Lengths 0 and 1 hold no pair. If length 1 were swapped, the b and a at the front would
    // change places again.
    SwapBytePairs(bytes, 0);
    SwapBytePairs(bytes, 1);
    EXPECT_EQ(std::string(bytes, bytes + 5), "badce");
}

// The serial is at most the first 20 bytes, ended early by a zero byte, and without the line feed.
// Blanks stay on both sides: the NvmePadded row has 14 characters and 6 blanks, which fill the 20
// exactly. Inputs with a zero byte are built with an explicit length, since a plain literal would
// end there.
TEST(SerialFromText, Rows) {
    struct Row {
        const char* name;
        std::string input;
        std::string serial;
    };
    const Row rows[] = {
        {"NvmePadded", "S4EWNX0N123456      \n", "S4EWNX0N123456      "},
        {"NoLineFeed", "1656636569207012", "1656636569207012"},
        {"LeadingSpacesKept", "   ABC\n", "   ABC"},
        {"CutAtZero", std::string("AB\0CD", 5), "AB"},
        {"FirstByteZero", std::string("\0ABC", 4), ""},
        {"LongerThanTwenty", "0123456789abcdefghijKLM\n", "0123456789abcdefghij"},
        {"OnlyLineFeed", "\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SerialFromText(row.input), row.serial);
    }
}

TEST(MacText, SixUpperCasePairs) {
    EXPECT_EQ(MacText(std::array<std::uint8_t, 6>{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}),
              "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(MacText(std::array<std::uint8_t, 6>{0xff, 0x0, 0x1, 0xab, 0x0, 0x9}),
              "FF-00-01-AB-00-09");
}

// Only the separator changes. Case is kept, so the same address can come out in lower case here
// and in upper case from MacText, and the number of pairs is not checked: three pairs pass
// unchanged.
TEST(MacTextFromSystem, ColonsBecomeHyphensCaseKept) {
    EXPECT_EQ(MacTextFromSystem("00:1A:2B:3C:4D:5E"), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(MacTextFromSystem("02:fc:00:00:0a:01"), "02-fc-00-00-0a-01");
    EXPECT_EQ(MacTextFromSystem("00-1a-2b"), "00-1a-2b");
}

TEST(ComposeIdentityText, EveryPartByteForByte) {
    EXPECT_EQ(ComposeIdentityText("{G}", "2024/1/5", "D-1", "", kMacNotFound),
              "guid:{G};time:2024/1/5;cpu:D-1;hd:;net:mac not found;");
    // The length 3 keeps the zero byte and the b after it; built from the bare literal, the string
    // would be just "a".
    const std::string withZero("a\0b", 3);
    const std::string text = ComposeIdentityText(withZero, "", "c", " s ", "n");
    EXPECT_EQ(text, std::string("guid:a\0b;time:;cpu:c;hd: s ;net:n;", 34));
    // Labels and semicolons are written even when a part is empty, so a missing part never shifts
    // the ones after it.
    EXPECT_EQ(ComposeIdentityText("", "", "", "", ""), "guid:;time:;cpu:;hd:;net:;");
}

// By the format checked above, the first text digested is
// "guid:{A};time:2024/1/5;cpu:D-1;hd:;net:mac not found;". A change to a label, a separator or the
// order of parts would give a machine another id, and these fixed digests would show it.
TEST(ComposePcId, DigestOfTheComposedTextProbesInOrder) {
    test::FakeIdentityProbes probes;
    probes.cpu = "D-1";
    probes.disk = "";
    probes.net = std::string(kMacNotFound);
    EXPECT_EQ(ComposePcId("{A}", "2024/1/5", probes), "9566a438e3f115992ae32a73310a7b05");
    EXPECT_EQ(probes.calls, (std::vector<std::string>{"GetCpuId", "GetDiskId", "GetNetId"}));

    test::FakeIdentityProbes other;
    other.cpu = "0-0-0-0-0-0-0";
    other.disk = "x";
    other.net = "00-1A-2B-3C-4D-5E";
    // The guid holds a zero byte, so a digest that stopped at the end of a C string would not
    // match.
    EXPECT_EQ(ComposePcId(std::string("a\0b", 3), "", other), "e0f624883dfe9f29c8ae11aee248408f");
}

TEST(ComposePcId, ProbeErrorPassesThroughAndStopsLaterProbes) {
    test::FakeIdentityProbes probes;
    probes.failing = "GetDiskId";
    EXPECT_THROW(ComposePcId("g", "t", probes), std::runtime_error);
    // The failing probe is in the list because it was asked; GetNetId is not, because the
    // exception left ComposePcId first.
    EXPECT_EQ(probes.calls, (std::vector<std::string>{"GetCpuId", "GetDiskId"}));
}

// The last three fields are the machine types expected for the battery flag when the chassis is 1,
// 2 or something else. Flags are compared as whole numbers, not as bits: 1, 2 and 4 share a group,
// yet 3 and 9 fall into the last group, as does 129 although 128 has a group of its own.
struct PowerRow {
    int batteryFlag;
    int chassis1;
    int chassis2;
    int other;
};

// The whole table: battery flag against chassis 1, chassis 2 and any other value.
const PowerRow kPowerRows[] = {
    {1, 26, 27, 28},   {2, 26, 27, 28},   {4, 26, 27, 28},   {128, 29, 30, 31}, {255, 32, 33, 34},
    {0, 35, 36, 37},   {8, 35, 36, 37},   {9, 35, 36, 37},   {6, 35, 36, 37},   {3, 35, 36, 37},
    {129, 35, 36, 37}, {136, 35, 36, 37}, {254, 35, 36, 37}, {12, 35, 36, 37},
};

TEST(MachineTypeFromPower, WholeTable) {
    // 3 and 24 are here on purpose: the rule that passes a known chassis straight through belongs
    // to MachineTypeText, not to this function.
    const int others[] = {0, 3, 24, 25, 26, -1, 255, 1000};
    for (const PowerRow& row : kPowerRows) {
        SCOPED_TRACE("battery flag " + std::to_string(row.batteryFlag));
        EXPECT_EQ(MachineTypeFromPower(1, row.batteryFlag), row.chassis1);
        EXPECT_EQ(MachineTypeFromPower(2, row.batteryFlag), row.chassis2);
        for (int chassis : others) {
            SCOPED_TRACE("chassis " + std::to_string(chassis));
            EXPECT_EQ(MachineTypeFromPower(chassis, row.batteryFlag), row.other);
        }
    }
}

// A chassis from 3 to 24 is itself the answer, and the battery is not asked. Outside that range
// the flag decides through the table above: chassis 25 with flag 128 counts as "other" and gives
// 31, chassis 2 with flag 9 gives 36.
TEST(MachineType, ChassisRule) {
    struct Row {
        const char* name;
        int chassis;
        int batteryFlag;
        const char* type;
        bool batteryAsked = true;
    };
    const Row rows[] = {
        {.name = "Desktop", .chassis = 3, .batteryFlag = 128, .type = "3", .batteryAsked = false},
        {.name = "Notebook", .chassis = 10, .batteryFlag = 1, .type = "10", .batteryAsked = false},
        {.name = "Top", .chassis = 24, .batteryFlag = 1, .type = "24", .batteryAsked = false},
        {.name = "AboveTop", .chassis = 25, .batteryFlag = 128, .type = "31"},
        {.name = "Zero", .chassis = 0, .batteryFlag = 255, .type = "34"},
        {.name = "NoEnclosureNoBattery", .chassis = 2, .batteryFlag = 128, .type = "30"},
        {.name = "UnknownChargingHigh", .chassis = 2, .batteryFlag = 9, .type = "36"},
        {.name = "OtherLow", .chassis = 1, .batteryFlag = 2, .type = "26"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::FakeIdentityProbes probes;
        probes.chassis = row.chassis;
        probes.batteryFlag = row.batteryFlag;
        EXPECT_EQ(MachineTypeText(probes), row.type);
        std::vector<std::string> asked{"GetChassisType"};
        if (row.batteryAsked) asked.push_back("GetBatteryFlag");
        EXPECT_EQ(probes.calls, asked);
    }
}

// Hours, months and days have no leading zero, minutes and seconds have two digits. A time of
// exactly 0:00:00 is left out with its blank, while one second later it is written in full.
TEST(DateTimeText, Rows) {
    struct Row {
        const char* name;
        int values[6];
        const char* text;
    };
    const Row rows[] = {
        {"NoLeadingZerosInDateAndHour", {2024, 1, 5, 9, 3, 7}, "2024/1/5 9:03:07"},
        {"TwoDigitFields", {2023, 12, 31, 23, 59, 59}, "2023/12/31 23:59:59"},
        {"MidnightLeavesTimeOut", {2024, 2, 29, 0, 0, 0}, "2024/2/29"},
        {"OneSecondPastMidnight", {2024, 2, 29, 0, 0, 1}, "2024/2/29 0:00:01"},
        {"NoonKept", {2024, 6, 1, 12, 0, 0}, "2024/6/1 12:00:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int* v = row.values;
        EXPECT_EQ(DateTimeText(v[0], v[1], v[2], v[3], v[4], v[5]), row.text);
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0, so January 2024 is stored as 124 and
        // 0. Both overloads must give the same text.
        tm.tm_year = v[0] - 1900;
        tm.tm_mon = v[1] - 1;
        tm.tm_mday = v[2];
        tm.tm_hour = v[3];
        tm.tm_min = v[4];
        tm.tm_sec = v[5];
        EXPECT_EQ(DateTimeText(tm), row.text);
    }
}

TEST(AsksForDiagnostics, OnlyRightButtonWithAllThree) {
    for (int mask = 0; mask < 16; ++mask) {
        // Each bit of the mask is one input, so 0 to 15 covers all the combinations and only 15
        // has the button and the three keys together.
        const bool right = mask & 1, ctrl = mask & 2, shift = mask & 4, alt = mask & 8;
        SCOPED_TRACE("combination " + std::to_string(mask));
        EXPECT_EQ(AsksForDiagnostics(right, ctrl, shift, alt), mask == 15);
    }
}

// The id is handed in and printed as it is, so it is not computed again from the probes. Lines are
// parted by CR LF with none after the last, and an empty disk serial still leaves its "Hd:" line.
TEST(DiagnosticsText, FiveLinesProbesInOrder) {
    test::FakeIdentityProbes probes;
    probes.name = "HOST";
    probes.cpu = "D-1-2-3-4-5-6";
    probes.disk = "";
    probes.net = "00-1A-2B-3C-4D-5E";
    EXPECT_EQ(DiagnosticsText("0123456789abcdef0123456789abcdef", probes),
              "pcid:0123456789abcdef0123456789abcdef\r\nPcName:HOST\r\nCpu:D-1-2-3-4-5-6\r\n"
              "Hd:\r\nNet:00-1A-2B-3C-4D-5E");
    EXPECT_EQ(probes.calls,
              (std::vector<std::string>{"GetPcName", "GetCpuId", "GetDiskId", "GetNetId"}));
}

}  // namespace
}  // namespace qelv
