#pragma once

#include <string>

namespace qelv::test {

// The IDENTIFY buffers under tests/data/identify and the serial number each holds.
struct IdentifyFixture {
    const char* file;
    std::string serial;
};

inline const IdentifyFixture kIdentifyFixtures[] = {
    {"right_aligned.bin", "     WD-WCC4N1234567"},
    {"all_zero.bin", ""},
    {"odd_pair_order.bin", "2SN1XNGA214365  8709"},
    {"zero_padded.bin", "Z9A0B1C2"},
};

}  // namespace qelv::test
