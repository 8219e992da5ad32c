/*
 * Lets one stage request through at a time and holds its direction until the list has moved and
 * called resetScale(). The reset leaves the time of acceptance alone, so the cooldown still counts
 * from there.
 */
#include "app/pages/home/zoom_controller.h"

namespace korvane {

// The clock must not be null, as it is read at once. The cooldown starts here too: by default,
// requests in the first 350 ms are dropped.
ZoomController::ZoomController(std::shared_ptr<Clock> clock, ZoomTimings timings, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_timings(timings)
    , m_lastAcceptedMicros(m_clock->nowMicros())
{
}

void ZoomController::request(Direction direction)
{
    const std::int64_t now = m_clock->nowMicros();
    if (now - m_lastAcceptedMicros < m_timings.cooldown.count()) {
        return;
    }
    if (m_pending) {
        return;
    }
    m_direction = direction;
    m_pending = true;
    m_lastAcceptedMicros = now;
    Q_EMIT changed();
}

void ZoomController::resetScale()
{
    m_direction = None;
    m_pending = false;
    Q_EMIT changed();
}

// Call it before resetScale(), which clears the direction. With 4 stages, Forward takes 2 to 3 and
// leaves 3 as it is.
int ZoomController::targetIndex(int current, int count) const
{
    if (m_direction == Forward && current < count - 1) {
        return current + 1;
    }
    if (m_direction == Backward && current >= 1) {
        return current - 1;
    }
    return current;
}

} // namespace korvane
