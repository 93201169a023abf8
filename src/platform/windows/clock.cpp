/*
 * Reads the system's local time afresh on each call, keeping no state between calls.
 */
#include <ctime>

#include "platform/backends.h"

namespace qelv {

namespace {

class WindowsClock final : public Clock {
public:
    std::tm LocalNow() override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // Microsoft's argument order: the result comes first.
        localtime_s(&local, &now);
        return local;
    }
};

}  // namespace

std::unique_ptr<Clock> CreateClock() { return std::make_unique<WindowsClock>(); }

}  // namespace qelv
