/*
 * Reads the system's wall clock, which can be adjusted, so a later reading may be smaller.
 */
#include "base/async/clock.h"

namespace korvane {

std::int64_t SystemClock::nowMicros() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::shared_ptr<Clock> systemClock()
{
    // Made on first use, and only once even when threads race.
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace korvane
