#pragma once

#include "base/async/clock.h"

#include <QColor>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QVariant>

#include <memory>

namespace korvane {

// The card's texts and colours for views (QML singleton `DeviceCardFormat`); the age texts read
// the injectable clock.
//
// Age texts advance with `secondTick`: one timer for every card, running only while a binding
// reads it, so all the ages on screen move in the same frame once a second.
//
//   text: (DeviceCardFormat.secondTick, DeviceCardFormat.timeSince(timeStamp))
class DeviceCardFormat : public QObject {
    Q_OBJECT
    Q_PROPERTY(int secondTick READ secondTick NOTIFY secondTickChanged)
public:
    explicit DeviceCardFormat(std::shared_ptr<Clock> clock = systemClock(), QObject* parent = nullptr);

    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }

    // the age of a time stamp in microseconds since the epoch: "59s", "2min"
    Q_INVOKABLE QString timeSince(double timeStampMicros) const;
    // "21.5°" / "-70 dBm" / "3.3 V"
    Q_INVOKABLE QString temperatureText(double celsius) const;
    Q_INVOKABLE QString rssiText(double dBm) const;
    Q_INVOKABLE QString batteryText(double volts) const;
    Q_INVOKABLE QColor temperatureColor(double celsius) const;
    Q_INVOKABLE QColor rssiColor(double dBm) const;
    Q_INVOKABLE QColor batteryColor(double volts) const;
    // the grey swatch's shades 300, 600 and 700
    Q_INVOKABLE QColor grey(int shade) const;
    // puts the text on the system clipboard as plain text
    Q_INVOKABLE void copyToClipboard(const QString& text) const;

    // counts the seconds while anything listens
    int secondTick() const { return m_secondTick; }
    bool ticking() const { return m_ticker.isActive(); }

Q_SIGNALS:
    void secondTickChanged();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void tick();

    std::shared_ptr<Clock> m_clock;
    QTimer m_ticker;
    int m_secondTick = 0;
};

} // namespace korvane
