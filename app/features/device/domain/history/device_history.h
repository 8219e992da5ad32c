#pragma once

#include "base/async/clock.h"
#include "app/features/device/domain/entities/device.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace korvane {

// What the history keeps of a device: its signal and each of its readings that a number can
// stand for (flags as 0 or 1).
enum class HistoryChannel {
    Signal,
    Temperature,
    Humidity,
    Power,
    Lux,
    Co2,
    Hall,
    AccelerationX,
    AccelerationY,
    AccelerationZ,
    Collision,
    Input0,
    Input1,
    Alarm1,
    Alarm2,
};
inline constexpr int kHistoryChannelCount = int(HistoryChannel::Alarm2) + 1;

// The channel's name as the readings are named ("rssi", "temp", "humidity", …); none for others.
std::optional<HistoryChannel> historyChannelFromName(const QString& name);

// Where a chart breaks the line of a series: a step between two samples longer than `factor`
// times the series' usual step (the lower median of its steps) and not shorter than
// `minimumSeconds` is a gap (nothing was heard then: the device was silent or the list was not
// taken), not a change to draw a line through.
struct HistoryGapRule {
    double factor = 3;
    // a device heard every second may miss a few advertisements in a row without a gap
    double minimumSeconds = 10;
};

// The runs of a series (x in seconds, oldest first) between its gaps, in order; each point in
// exactly one run. Empty for an empty series.
QList<QList<QPointF>> splitAtGaps(const QList<QPointF>& points, HistoryGapRule rule = {});

struct DeviceHistoryTiming {
    // how far back each device's history reaches
    std::chrono::microseconds window{std::chrono::minutes(10)};
    // samples closer than this to the one before replace it (its latest values win), so a
    // device that advertises often still fills its history over the whole window
    std::chrono::microseconds spacing{std::chrono::seconds(2)};
};

// The recent signal and readings of every device of the scan's list, in memory only. Each list
// given to record() adds a sample to each device whose readings are newer than the last ones
// taken, and forgets every device that is no longer in the list. A device keeps the samples of the
// last `window` (read on the injected clock) and never more than kMaxSamples of them.
class DeviceHistory : public QObject {
    Q_OBJECT
public:
    // the cap per device: a full window at the production spacing
    static constexpr int kMaxSamples = 300;

    explicit DeviceHistory(
        std::shared_ptr<Clock> clock = systemClock(), DeviceHistoryTiming timing = {}, QObject* parent = nullptr);

    // Takes a list of the scan (every device of it; devices absent from it are forgotten).
    void record(const QList<Device>& devices);
    void clear();

    // the devices with a history
    int deviceCount() const { return int(m_tracks.size()); }
    // the device's samples within the window
    int sampleCount(const QString& key) const;
    // The channel's values within the window, oldest first: x is the sample's time in seconds
    // before the newest sample of the device (so 0 or less), y the value. Empty when the device
    // has no such values.
    QList<QPointF> series(const QString& key, HistoryChannel channel) const;
    // Changes whenever the device's samples change (0 for a device without history): a view
    // redraws only when its device's number moved.
    std::uint64_t revision(const QString& key) const;

Q_SIGNALS:
    // a list was recorded; some devices' revisions may have changed
    void recorded();

private:
    struct Sample {
        std::int64_t timeMicros = 0;
        // NaN where the device gave no such value
        std::array<float, kHistoryChannelCount> values{};
    };
    struct Track {
        std::deque<Sample> samples;
        std::int64_t lastReadingMicros = 0;
        std::uint64_t revision = 0;
        std::uint64_t generation = 0;
    };

    static Sample sampleOf(const Device& device, std::int64_t timeMicros);
    void trim(Track& track, std::int64_t now) const;
    const Track* track(const QString& key) const;

    std::shared_ptr<Clock> m_clock;
    DeviceHistoryTiming m_timing;
    QHash<QString, Track> m_tracks;
    std::uint64_t m_generation = 0;
    std::uint64_t m_revisions = 0;
};

} // namespace korvane
