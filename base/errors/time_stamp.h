#pragma once

#include <QString>

#include <chrono>

namespace korvane {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

TimePoint wallClockNow();

// Local time as "2024-05-01T13:45:07.123" with "456" appended when the microseconds are not zero;
// no zone designator.
QString isoLocalTimeText(TimePoint time);

} // namespace korvane
