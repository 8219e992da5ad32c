/*
 * Turns the scan's device lists into a short time series per device and cuts such series into
 * drawable runs. record() is the one place that adds samples: it stamps a changed reading with the
 * injected clock, merges or appends it, trims the track and gives it a new revision. series() and
 * sampleCount() measure the window again from the current time, so samples age out of their
 * results even when no list arrives. splitAtGaps() needs nothing but points in ascending x, as
 * series() gives them.
 */
#include "app/features/device/domain/history/device_history.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace korvane {

namespace {

    // A missing reading is stored as NaN, because 0 is a valid value for flags and measurements
    // alike. It has to be tested with std::isnan, since NaN compares unequal even to itself.
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

    template <typename T> float valueOf(const std::optional<T>& reading) { return reading ? float(*reading) : kNone; }

} // namespace

std::optional<HistoryChannel> historyChannelFromName(const QString& name)
{
    // Built once, at the first call. The lookup is case-sensitive, so "RSSI" finds nothing.
    static const QHash<QString, HistoryChannel> channels{
        {QStringLiteral("rssi"), HistoryChannel::Signal},
        {QStringLiteral("temp"), HistoryChannel::Temperature},
        {QStringLiteral("humidity"), HistoryChannel::Humidity},
        {QStringLiteral("power"), HistoryChannel::Power},
        {QStringLiteral("lux"), HistoryChannel::Lux},
        {QStringLiteral("co2"), HistoryChannel::Co2},
        {QStringLiteral("hall"), HistoryChannel::Hall},
        {QStringLiteral("accelerationX"), HistoryChannel::AccelerationX},
        {QStringLiteral("accelerationY"), HistoryChannel::AccelerationY},
        {QStringLiteral("accelerationZ"), HistoryChannel::AccelerationZ},
        {QStringLiteral("collision"), HistoryChannel::Collision},
        {QStringLiteral("input0"), HistoryChannel::Input0},
        {QStringLiteral("input1"), HistoryChannel::Input1},
        {QStringLiteral("alarm1"), HistoryChannel::Alarm1},
        {QStringLiteral("alarm2"), HistoryChannel::Alarm2},
    };
    const auto found = channels.constFind(name);
    return found == channels.cend() ? std::nullopt : std::optional<HistoryChannel>(*found);
}

QList<QList<QPointF>> splitAtGaps(const QList<QPointF>& points, HistoryGapRule rule)
{
    QList<QList<QPointF>> runs;
    if (points.isEmpty()) {
        return runs;
    }
    std::vector<double> steps;
    steps.reserve(std::size_t(points.size()));
    for (qsizetype i = 1; i < points.size(); ++i) {
        steps.push_back(points[i].x() - points[i - 1].x());
    }
    double usual = 0;
    // A single point has no steps; the usual step then stays 0 and the result is one run of one
    // point.
    if (!steps.empty()) {
        // the lower median: of a few steps with one long gap, the short ones are the usual
        const auto middle = steps.begin() + std::ptrdiff_t((steps.size() - 1) / 2);
        // This reorders the steps, so the loop below takes them from the points again. Steps of 2,
        // 2, 60 and 2 seconds give index (4 - 1) / 2 = 1, hence a usual step of 2.
        std::nth_element(steps.begin(), middle, steps.end());
        usual = *middle;
    }
    // With the default rule a usual step of 2 s gives max(10, 6) = 10 s, and one of 5 s gives
    // max(10, 15) = 15 s.
    const double gap = std::max(rule.minimumSeconds, rule.factor * usual);
    runs.append(QList<QPointF>{points.first()});
    for (qsizetype i = 1; i < points.size(); ++i) {
        // A step exactly as long as the gap limit stays in the run. With the limit at 10, x values
        // of 0, 2, 4, 64 and 66 become a run of three points and a run of two.
        if (points[i].x() - points[i - 1].x() > gap) {
            runs.append(QList<QPointF>());
        }
        runs.last().append(points[i]);
    }
    return runs;
}

DeviceHistory::DeviceHistory(std::shared_ptr<Clock> clock, DeviceHistoryTiming timing, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_timing(timing)
{
}

DeviceHistory::Sample DeviceHistory::sampleOf(const Device& device, std::int64_t timeMicros)
{
    const SensorData& data = device.metrics().sensorData;
    Sample sample;
    sample.timeMicros = timeMicros;
    // The array starts out as zeros, not NaN, so each channel must be set here: one left out would
    // be drawn as a real 0.
    auto set = [&](HistoryChannel channel, float value) { sample.values[std::size_t(channel)] = value; };
    set(HistoryChannel::Signal, valueOf(data.rssi));
    set(HistoryChannel::Temperature, valueOf(data.temp));
    set(HistoryChannel::Humidity, valueOf(data.humidity));
    set(HistoryChannel::Power, valueOf(data.power));
    set(HistoryChannel::Lux, valueOf(data.lux));
    set(HistoryChannel::Co2, valueOf(data.co2));
    set(HistoryChannel::Hall, valueOf(data.hall));
    set(HistoryChannel::AccelerationX, valueOf(data.accelerationX));
    set(HistoryChannel::AccelerationY, valueOf(data.accelerationY));
    set(HistoryChannel::AccelerationZ, valueOf(data.accelerationZ));
    set(HistoryChannel::Collision, valueOf(data.collision));
    set(HistoryChannel::Input0, valueOf(data.input0));
    set(HistoryChannel::Input1, valueOf(data.input1));
    set(HistoryChannel::Alarm1, valueOf(data.alarm1));
    set(HistoryChannel::Alarm2, valueOf(data.alarm2));
    return sample;
}

void DeviceHistory::trim(Track& track, std::int64_t now) const
{
    const std::int64_t oldest = now - m_timing.window.count();
    // Samples stand in time order, so the first one inside the window ends the search. One exactly
    // at the edge stays.
    while (!track.samples.empty() && track.samples.front().timeMicros < oldest) {
        track.samples.pop_front();
    }
    // The cap also holds when the timing passed in has a longer window or a closer spacing. With
    // the defaults, samples exactly 2 s apart over 600 s are 301 with both ends, so the oldest
    // goes.
    while (track.samples.size() > std::size_t(kMaxSamples)) {
        track.samples.pop_front();
    }
}

void DeviceHistory::record(const QList<Device>& devices)
{
    const std::int64_t now = m_clock->nowMicros();
    // Marks the tracks seen in this call. New tracks start at 0 and the first number used is 1, so
    // a new track never looks already seen.
    const std::uint64_t generation = ++m_generation;
    qsizetype kept = 0;
    for (const Device& device : devices) {
        Track& track = m_tracks[device.key().str];
        // A key that occurs twice in the list is counted once; otherwise `kept` could reach the
        // size of the map while a departed device is still in it.
        if (track.generation != generation) {
            track.generation = generation;
            ++kept;
        }
        const std::int64_t readAt = device.metrics().timeStampMicros;
        if (!track.samples.empty() && readAt == track.lastReadingMicros) {
            continue; // the same advertisement as last time
        }
        track.lastReadingMicros = readAt;
        Sample sample = sampleOf(device, now);
        // The merged sample keeps the older time. With 2 s spacing, readings at 0 s and 1.5 s
        // share the sample at 0 s, and one at 2.5 s starts the next. If the time moved along, a
        // device heard every second would replace its single sample forever.
        if (!track.samples.empty() && now - track.samples.back().timeMicros < m_timing.spacing.count()) {
            // the latest values of a short moment stand for it
            sample.timeMicros = track.samples.back().timeMicros;
            track.samples.back() = sample;
        } else {
            track.samples.push_back(sample);
        }
        trim(track, now);
        // The counter is shared by all tracks and not reset by clear(), so a device that leaves
        // and returns cannot repeat a revision that a view still remembers.
        track.revision = ++m_revisions;
    }
    // Equal counts mean that every track was seen in this list, and the pass over the map is
    // spared.
    if (m_tracks.size() != kept) {
        m_tracks.removeIf([generation](const QHash<QString, Track>::iterator& it) {
            return it->generation != generation; // left the list: its history goes with it
        });
    }
    Q_EMIT recorded();
}

void DeviceHistory::clear()
{
    m_tracks.clear();
    Q_EMIT recorded();
}

const DeviceHistory::Track* DeviceHistory::track(const QString& key) const
{
    const auto found = m_tracks.constFind(key);
    // Points into the hash, so it holds only until the map is next changed.
    return found == m_tracks.cend() ? nullptr : &*found;
}

int DeviceHistory::sampleCount(const QString& key) const
{
    const Track* found = track(key);
    if (found == nullptr) {
        return 0;
    }
    const std::int64_t oldest = m_clock->nowMicros() - m_timing.window.count();
    int count = 0;
    for (const Sample& sample : found->samples) {
        count += sample.timeMicros >= oldest ? 1 : 0;
    }
    return count;
}

QList<QPointF> DeviceHistory::series(const QString& key, HistoryChannel channel) const
{
    QList<QPointF> points;
    const Track* found = track(key);
    if (found == nullptr || found->samples.empty()) {
        return points;
    }
    const std::int64_t oldest = m_clock->nowMicros() - m_timing.window.count();
    // The newest sample of the device, whatever channels it has, so all channels share one time
    // axis. A channel missing from that sample ends before 0.
    const std::int64_t newest = found->samples.back().timeMicros;
    for (const Sample& sample : found->samples) {
        const float value = sample.values[std::size_t(channel)];
        if (sample.timeMicros < oldest || std::isnan(value)) {
            continue;
        }
        // Subtracted as integers before the conversion: a sample 2,500,000 microseconds older than
        // the newest lands at x = -2.5.
        points.append(QPointF(double(sample.timeMicros - newest) / 1e6, double(value)));
    }
    return points;
}

std::uint64_t DeviceHistory::revision(const QString& key) const
{
    const Track* found = track(key);
    return found ? found->revision : 0;
}

} // namespace korvane
