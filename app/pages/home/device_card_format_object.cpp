/*
 * Gives views access to the card formatters and supplies the two things they lack, the current
 * time and a once-a-second tick. The first connection to the tick signal starts the timer, and the
 * timer stops itself when it fires and finds no listener left. The colour methods pass through the
 * plain functions and the swatch table.
 */
#include "app/pages/home/device_card_format_object.h"

#include "app/pages/home/device_card_format.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>

#include <cmath>

namespace korvane {

DeviceCardFormat::DeviceCardFormat(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    // Only the interval is set here; the timer starts when something connects to the tick signal.
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &DeviceCardFormat::tick);
}

void DeviceCardFormat::connectNotify(const QMetaMethod& signal)
{
    // A timer already running is left alone, because restarting it for each new listener would
    // keep pushing back the tick for the others.
    if (signal == QMetaMethod::fromSignal(&DeviceCardFormat::secondTickChanged) && !m_ticker.isActive()) {
        m_ticker.start();
    }
}

void DeviceCardFormat::tick()
{
    // nobody reads the ages any more (the bindings' connections are gone): sleep until one does
    if (!isSignalConnected(QMetaMethod::fromSignal(&DeviceCardFormat::secondTickChanged))) {
        m_ticker.stop();
        return;
    }
    ++m_secondTick;
    Q_EMIT secondTickChanged();
}

QString DeviceCardFormat::timeSince(double timeStampMicros) const
{
    // Microseconds since the epoch are around 1.7e15, below the 2^53 up to which a double holds
    // whole numbers exactly, so the conversion loses nothing.
    return formatTimeSince(std::int64_t(timeStampMicros), m_clock->nowMicros());
}

QString DeviceCardFormat::temperatureText(double celsius) const { return fixed(celsius, 1) + QStringLiteral("°"); }

QString DeviceCardFormat::rssiText(double dBm) const
{
    return QString::number(std::llround(dBm)) + QStringLiteral(" dBm");
}

QString DeviceCardFormat::batteryText(double volts) const { return fixed(volts, 1) + QStringLiteral(" V"); }

// The namespace prefix is needed: inside the class the bare name finds this method and not the
// free function.
QColor DeviceCardFormat::temperatureColor(double celsius) const { return swatch(korvane::temperatureColor(celsius)); }

// Rounded in the same way as in rssiText(), so colour and text agree: -69.5 reads "-70 dBm" and is
// yellow.
QColor DeviceCardFormat::rssiColor(double dBm) const { return swatch(korvane::rssiColor(std::llround(dBm))); }

QColor DeviceCardFormat::batteryColor(double volts) const { return swatch(korvane::batteryColor(volts)); }

QColor DeviceCardFormat::grey(int shade) const
{
    switch (shade) {
    case 300:
        return swatch(ReadingColor::Grey300);
    case 600:
        return swatch(ReadingColor::Grey600);
    // Any shade other than 300 and 600 gets the darkest one, 700.
    default:
        return swatch(ReadingColor::Grey700);
    }
}

void DeviceCardFormat::copyToClipboard(const QString& text) const
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
    }
}

} // namespace korvane
