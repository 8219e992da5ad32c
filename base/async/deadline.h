#pragma once

#include "base/async/clock.h"

#include <algorithm>
#include <chrono>

namespace korvane {

// What is left until `deadline` (a time of `clock`), at least a millisecond: the limit of one wait
// inside a loop that ends at the deadline (a wait of zero would not wait at all).
inline std::chrono::milliseconds timeLeft(const Clock& clock, std::chrono::microseconds deadline)
{
    return std::max(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now()), std::chrono::milliseconds(1));
}

} // namespace korvane
