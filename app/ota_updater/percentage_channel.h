#pragma once

#include <QObject>

namespace korvane {

// Broadcast stream of upload percentages: each value reaches only the listeners connected
// when it is published.
class PercentageChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void publish(int percent) { Q_EMIT percentage(percent); }

Q_SIGNALS:
    void percentage(int percent);
};

} // namespace korvane
