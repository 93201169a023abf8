#pragma once

#include <ctime>

#include "core/ports/clock.h"

namespace qelv::test {

// 5 March 2024, 14:07:09.
inline std::tm FixedNow() {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    return tm;
}

// A clock that stands still at `now`.
class FixedClock : public Clock {
public:
    std::tm LocalNow() override { return now; }
    std::tm now = FixedNow();
};

}  // namespace qelv::test
