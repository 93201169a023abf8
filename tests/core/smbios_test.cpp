#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/smbios.h"
#include "fixture_file.h"

namespace qelv {
namespace {

TEST(ChassisTypeFromSmbios, Tables) {
    struct Row {
        const char* file;
        int chassis;
    };
    const Row rows[] = {
        {"desktop.bin", 3},
        {"notebook_locked.bin", 10},  // the lock bit is not part of the type
        {"two_enclosures.bin", 9},    // the last enclosure decides
        {"no_enclosure.bin", 2},
        {"after_end.bin", 2},             // nothing after the end-of-table structure counts
        {"truncated.bin", 2},             // a structure cut short is not read
        {"beyond_declared.bin", 2},       // only the declared length is the table
        {"unterminated_strings.bin", 3},  // its formatted part is whole
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(ChassisTypeFromSmbios(test::FixtureBytes(std::string("smbios/") + row.file)),
                  row.chassis);
    }
}

TEST(ChassisTypeFromSmbios, TooShortForItsHeader) {
    const std::vector<std::uint8_t> header(7, 0);
    EXPECT_EQ(ChassisTypeFromSmbios(header), 2);
    EXPECT_EQ(ChassisTypeFromSmbios({}), 2);
}

TEST(ChassisTypeFromSmbios, StructureShorterThanItsHeaderStopsTheWalk) {
    // Length 2 would make the walk stand still.
    const std::vector<std::uint8_t> raw = {0, 2, 8, 0, 8, 0, 0, 0, 3, 2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ChassisTypeFromSmbios(raw), 2);
}

}  // namespace
}  // namespace qelv
