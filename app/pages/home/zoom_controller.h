#pragma once

#include "base/async/clock.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace korvane {

struct ZoomTimings {
    // least time between two accepted stage requests
    std::chrono::microseconds cooldown{std::chrono::milliseconds(350)};
};

// Stage-change requests of the zoomable list: accepted at most once per cooldown, and only while
// no accepted request waits for the list (`pending`). The list answers an accepted request by
// moving and calling resetScale().
class ZoomController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Direction direction READ direction NOTIFY changed)
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
public:
    enum Direction { None, Forward, Backward };
    Q_ENUM(Direction)

    explicit ZoomController(
        std::shared_ptr<Clock> clock = systemClock(), ZoomTimings timings = {}, QObject* parent = nullptr);

    Direction direction() const { return m_direction; }
    bool pending() const { return m_pending; }

    // to the next stage (bigger cards)
    Q_INVOKABLE void requestForward() { request(Forward); }
    // to the previous stage (smaller cards)
    Q_INVOKABLE void requestBackward() { request(Backward); }
    Q_INVOKABLE void resetScale();
    // The stage a list of `count` stages showing `current` moves to for the current direction:
    // one further while there is one, else `current`.
    Q_INVOKABLE int targetIndex(int current, int count) const;

    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }
    void setTimings(ZoomTimings timings) { m_timings = timings; }

Q_SIGNALS:
    void changed();

private:
    void request(Direction direction);

    std::shared_ptr<Clock> m_clock;
    ZoomTimings m_timings;
    Direction m_direction = None;
    bool m_pending = false;
    std::int64_t m_lastAcceptedMicros;
};

} // namespace korvane
