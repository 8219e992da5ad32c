#pragma once

#include "app/pages/home/zoom_controller.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>
#include <vector>

namespace korvane {

// Turns two-finger pinches into stage requests of a ZoomController. Fed with every raw pointer
// event that reaches the list (down, move, up; a cancel counts as up). Only while exactly two
// pointers are down does a move count: spreading them to `threshold` times the baseline distance
// asks for the next stage, bringing them to 1 / threshold for the previous one, and either
// re-bases the distance whether or not the controller took the request.
//
// Touchpad pinches arrive as one scale factor per gesture; they go through the same ratios.
class PinchTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(korvane::ZoomController* controller READ controller WRITE setController NOTIFY controllerChanged)
public:
    static constexpr double defaultThreshold = 1.35;

    explicit PinchTracker(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    ZoomController* controller() const { return m_controller; }
    void setController(ZoomController* controller);
    double threshold() const { return m_threshold; }

    Q_INVOKABLE void pointerDown(int id, double x, double y);
    Q_INVOKABLE void pointerMove(int id, double x, double y);
    Q_INVOKABLE void pointerUp(int id);

    // A touchpad pinch: its start, its running scale (1 at the start) and its end.
    Q_INVOKABLE void gestureStarted();
    Q_INVOKABLE void gestureScale(double scale);
    Q_INVOKABLE void gestureEnded();

    int pointerCount() const { return int(m_pointers.size()); }
    std::optional<double> baseline() const { return m_baseline; }

Q_SIGNALS:
    void controllerChanged();

private:
    double distance() const;
    // runs the action the ratio asks for; true when it asked for one
    bool step(double ratio);

    QPointer<ZoomController> m_controller;
    double m_threshold = defaultThreshold;
    // insertion order kept: the distance is that of the first two
    std::vector<std::pair<int, QPointF>> m_pointers;
    std::optional<double> m_baseline;
    std::optional<double> m_gestureBaseline;
};

} // namespace korvane
