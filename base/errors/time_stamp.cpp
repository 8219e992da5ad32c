/*
 * Takes the current time from systemClock() and writes time points as local text with three or six
 * fraction digits.
 */
#include "base/errors/time_stamp.h"

#include "base/async/clock.h"

#include <ctime>

namespace korvane {

TimePoint wallClockNow() { return TimePoint(systemClock()->now()); }

QString isoLocalTimeText(TimePoint time)
{
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    auto micros = (sinceEpoch - seconds).count();
    // duration_cast truncates toward zero, so a time before the epoch can leave a negative rest:
    // -1 µs splits into 0 s and -1, corrected to -1 s and 999999.
    if (micros < 0) {
        micros += 1'000'000;
        seconds -= std::chrono::seconds(1);
    }
    const std::time_t t = seconds.count();
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(micros / 1000));
    if (micros % 1000 != 0) {
        text += QString::asprintf("%03d", int(micros % 1000));
    }
    return text;
}

} // namespace korvane
