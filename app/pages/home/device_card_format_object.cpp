#include "app/pages/home/device_card_format_object.h"

#include "app/pages/home/device_card_format.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

namespace korvane {

QString DeviceCardFormat::timeSince(double timeStampMicros) const
{
    return formatTimeSince(std::int64_t(timeStampMicros), m_clock->nowMicros());
}

QString DeviceCardFormat::temperatureText(double celsius) const { return fixed(celsius, 1) + QStringLiteral("°"); }

QString DeviceCardFormat::rssiText(double dBm) const
{
    return QString::number(std::llround(dBm)) + QStringLiteral(" dBm");
}

QString DeviceCardFormat::batteryText(double volts) const { return fixed(volts, 1) + QStringLiteral(" V"); }

QColor DeviceCardFormat::temperatureColor(double celsius) const { return swatch(korvane::temperatureColor(celsius)); }

QColor DeviceCardFormat::rssiColor(double dBm) const { return swatch(korvane::rssiColor(std::llround(dBm))); }

QColor DeviceCardFormat::batteryColor(double volts) const { return swatch(korvane::batteryColor(volts)); }

QColor DeviceCardFormat::grey(int shade) const
{
    switch (shade) {
    case 300:
        return swatch(ReadingColor::Grey300);
    case 600:
        return swatch(ReadingColor::Grey600);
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
