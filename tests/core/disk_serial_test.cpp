/*
 * Checks how a disk serial is cut out of two kinds of raw driver output: identify data behind a
 * 16-byte header, and a storage descriptor that points to its serial by offset. The first uses
 * recorded fixtures, the second builds small descriptors in memory. In both, input too short to
 * hold the needed fields must give an empty string.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/disk_serial.h"
#include "fixture_file.h"
#include "identify_fixtures.h"

namespace qelv {
namespace {

TEST(SerialFromSmartOutput, ReadsTheIdentifyDataBehindTheHeader) {
    for (const test::IdentifyFixture& row : test::kIdentifyFixtures) {
        SCOPED_TRACE(row.file);
        // Buffer size and driver status come first; they hold no serial bytes.
        std::vector<std::uint8_t> output(16, 0x41);
        const std::vector<std::uint8_t> identify =
            test::FixtureBytes(std::string("identify/") + row.file);
        output.insert(output.end(), identify.begin(), identify.end());
        EXPECT_EQ(SerialFromSmartOutput(output), row.serial);
    }
}

// One byte less than the 16-byte header plus 512 bytes of identify data. The buffer is full of
// letters, so reading it anyway would show up as a non-empty serial.
TEST(SerialFromSmartOutput, ShortOutputGivesEmpty) {
    const std::vector<std::uint8_t> output(527, 'A');
    EXPECT_EQ(SerialFromSmartOutput(output), "");
}

// The tail starts at offset 40, right behind the fixed part. A size of 0 declares the real length:
// "Plain" has 16 tail bytes and so declares 56. Another size lets the declared end differ from the
// buffer's end.
std::vector<std::uint8_t> Descriptor(std::uint32_t serialOffset, std::string_view tail,
                                     std::uint32_t size = 0) {
    std::vector<std::uint8_t> bytes(40, 0);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    if (size == 0) size = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(bytes.data() + 4, &size, 4);
    std::memcpy(bytes.data() + 24, &serialOffset, 4);
    return bytes;
}

TEST(SerialFromStorageDescriptor, Rows) {
    using namespace std::string_view_literals;
    struct Row {
        const char* name;
        std::vector<std::uint8_t> descriptor;
        std::string serial;
    };
    // The sv suffix keeps the written '\0' in the tail, so most rows carry a real terminator. In
    // the row that declares 40 bytes, offset 40 already lies past the end although the buffer goes
    // on.
    const Row rows[] = {
        {"Plain", Descriptor(40, "S4EVNX0N123456A\0"sv), "S4EVNX0N123456A"},
        {"LeadingBlanksKept", Descriptor(40, "     WD-WCC4N1234567\0"sv), "     WD-WCC4N1234567"},
        {"LongerThanTwentyIsCut", Descriptor(40, "0123456789ABCDEFGHIJKLMN\0"sv),
         "0123456789ABCDEFGHIJ"},
        {"NoSerial", Descriptor(0, "S4EV\0"sv), ""},
        {"OffsetInsideTheFixedPart", Descriptor(8, "S4EV\0"sv), ""},
        {"OffsetPastTheEnd", Descriptor(400, "S4EV\0"sv), ""},
        {"OffsetPastTheDeclaredSize", Descriptor(40, "S4EV\0"sv, 40), ""},
        {"UnterminatedEndsAtTheDescriptor", Descriptor(40, "ABC"sv), "ABC"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SerialFromStorageDescriptor(row.descriptor), row.serial);
    }
    // The serial offset takes bytes 24 to 27, so 27 bytes are one too few to read it.
    EXPECT_EQ(SerialFromStorageDescriptor(std::vector<std::uint8_t>(27, 0)), "");
}

}  // namespace
}  // namespace qelv
