#pragma once

#include <ctime>

namespace qelv {

// The local date and time: the first-run time of the settings and of the diagnostics.
class Clock {
public:
    virtual ~Clock() = default;

    virtual std::tm LocalNow() = 0;
};

}  // namespace qelv
