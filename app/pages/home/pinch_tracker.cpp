/*
 * Compares the distance of two fingers with a baseline and asks the controller for a stage change
 * once the ratio reaches a limit. Pointers and touchpad gestures keep separate baselines but share
 * step(), whose true result tells the caller to move its baseline. One long pinch can therefore
 * ask several times, each time measured from where it last asked.
 */
#include "app/pages/home/pinch_tracker.h"

#include <algorithm>
#include <cmath>

namespace korvane {

void PinchTracker::setController(ZoomController* controller)
{
    if (m_controller == controller) {
        return;
    }
    m_controller = controller;
    Q_EMIT controllerChanged();
}

double PinchTracker::distance() const
{
    if (m_pointers.size() < 2) {
        return 0;
    }
    const QPointF d = m_pointers[0].second - m_pointers[1].second;
    return std::hypot(d.x(), d.y());
}

// With the threshold of 1.35, a baseline of 100 asks forward from 135 and backward from about 74.
// The result is true even without a controller, so the baseline still moves on.
bool PinchTracker::step(double ratio)
{
    if (ratio >= m_threshold) {
        if (m_controller) {
            m_controller->requestForward();
        }
        return true;
    }
    if (ratio <= 1.0 / m_threshold) {
        if (m_controller) {
            m_controller->requestBackward();
        }
        return true;
    }
    return false;
}

void PinchTracker::pointerDown(int id, double x, double y)
{
    auto it = std::find_if(m_pointers.begin(), m_pointers.end(), [id](const auto& p) { return p.first == id; });
    // A repeated down of a known id moves its point; a second entry would count one finger twice.
    if (it != m_pointers.end()) {
        it->second = QPointF(x, y);
    } else {
        m_pointers.emplace_back(id, QPointF(x, y));
    }
    if (m_pointers.size() == 2) {
        m_baseline = distance();
    }
}

void PinchTracker::pointerMove(int id, double x, double y)
{
    auto it = std::find_if(m_pointers.begin(), m_pointers.end(), [id](const auto& p) { return p.first == id; });
    if (it == m_pointers.end()) {
        return;
    }
    it->second = QPointF(x, y);
    // The baseline is 0 when both fingers went down on the same point, and dividing by it would
    // give no usable ratio.
    if (m_pointers.size() != 2 || !m_baseline || *m_baseline <= 0) {
        return;
    }
    if (step(distance() / *m_baseline)) {
        m_baseline = distance();
    }
}

void PinchTracker::pointerUp(int id)
{
    std::erase_if(m_pointers, [id](const auto& p) { return p.first == id; });
    if (m_pointers.size() <= 1) {
        m_baseline.reset();
    } else if (m_pointers.size() == 2) {
        // back to two fingers (a third one lifted): the pinch starts from where they are now
        m_baseline = distance();
    }
}

void PinchTracker::gestureStarted() { m_gestureBaseline = 1.0; }

void PinchTracker::gestureScale(double scale)
{
    if (!m_gestureBaseline) {
        m_gestureBaseline = 1.0;
    }
    if (*m_gestureBaseline <= 0 || scale <= 0) {
        return;
    }
    // The scale runs on from the gesture's start, so steady spreading asks at 1.35 and next at
    // about 1.82, which is 1.35 * 1.35.
    if (step(scale / *m_gestureBaseline)) {
        m_gestureBaseline = scale;
    }
}

void PinchTracker::gestureEnded() { m_gestureBaseline.reset(); }

} // namespace korvane
