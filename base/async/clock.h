#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace korvane {

// Source of the current time for age limits, cooldowns and spacing.
// Production code reads time only through a Clock so that tests can move it by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since the Unix epoch.
    virtual std::int64_t nowMicros() const = 0;

    std::chrono::microseconds now() const { return std::chrono::microseconds(nowMicros()); }
};

class SystemClock final : public Clock {
public:
    std::int64_t nowMicros() const override;
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t startMicros = 1'700'000'000'000'000)
        : m_now(startMicros)
    {
    }
    std::int64_t nowMicros() const override { return m_now; }
    void advance(std::chrono::microseconds by) { m_now += by.count(); }
    void set(std::int64_t micros) { m_now = micros; }

private:
    std::int64_t m_now;
};

// The process-wide real clock, shared by components that are not given one.
std::shared_ptr<Clock> systemClock();

} // namespace korvane
