// One scanner snapshot of n devices taken through the whole device pipeline: every result
// mapped (decode, definition lookup, clearing), mixed into first-seen order, filtered and put
// into display order, as the scan state machine does every 500 ms.
#include "app/features/device/data/decoder/bytes_protocol_decoder.h"
#include "app/features/device/data/hw_definitions/local_hw_definitions_data_source.h"
#include "app/features/device/data/repository/devices_mixer.h"
#include "app/features/device/presentation/scan/display_order.h"

#include <benchmark/benchmark.h>

#include <QFile>

using namespace korvane;

namespace {

std::shared_ptr<const DeviceMapper> shippedMapper()
{
    QFile file(QStringLiteral(KORVANE_SOURCE_DIR "/assets/devices_config.json"));
    file.open(QIODevice::ReadOnly);
    return std::make_shared<const DeviceMapper>(hwDefenitionsFromString(QString::fromUtf8(file.readAll())));
}

// A mix like a busy site: sensors of every kind with maker frames (some with an iBeacon frame
// too), beacon tags matched by address, unknown devices.
// `round` moves every time stamp (new advertisements of the same devices)
QList<BleScanResult> snapshot(int count, int round = 0)
{
    static const std::uint8_t kinds[] = {1, 2, 3, 4, 5, 16, 32, 250, 99};
    QList<BleScanResult> results;
    results.reserve(count);
    for (int i = 0; i < count; ++i) {
        BleScanResult result;
        const bool beaconTag = i % 10 == 9;
        result.peripheral.remoteId = QStringLiteral("%1:%2:%3:%4")
                                         .arg(beaconTag ? QStringLiteral("C8:FD:19") : QStringLiteral("D4:00:00"))
                                         .arg((i >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                                         .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                         .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
                                         .toUpper();
        QByteArray maker = QByteArray::fromHex("000000"
                                               "01"
                                               "09"
                                               "00015180"
                                               "1e"
                                               "0c"
                                               "8a"
                                               "6c"
                                               "e4"
                                               "07"
                                               "012c"
                                               "11c6"
                                               "0866"
                                               "000190");
        maker[3] = char(kinds[i % std::size(kinds)]);
        if (!beaconTag) {
            result.advertisement.manufacturerData.insert(kKorvaneCompanyId, maker);
        }
        if (i % 3 == 0 || beaconTag) {
            result.advertisement.manufacturerData.insert(kIBeaconCompanyId,
                QByteArray::fromHex("0215"
                                    "0a1b2c3d4e5f60718293a4b5c6d7e8f9"
                                    "0001"
                                    "0002"
                                    "c5"));
        }
        result.rssi = -40 - (i * 7919) % 60;
        result.timeStampMicros = 1'700'000'000'000'000 + i + round * 500'000LL;
        results.append(result);
    }
    return results;
}

QList<Device> shown(const QList<Device>& devices)
{
    QList<Device> kept;
    kept.reserve(devices.size());
    for (const Device& device : devices) {
        if (device.metrics().deviceName && !isPhantomHostDevice(device.key().str)) {
            kept.append(device);
        }
    }
    return kept;
}

// steady state: every device already on screen, every one heard again since the last snapshot
void BM_SnapshotSteady(benchmark::State& state)
{
    const auto mapper = shippedMapper();
    const QList<BleScanResult> rounds[2] = {snapshot(int(state.range(0)), 1), snapshot(int(state.range(0)), 2)};
    DevicesMixer mixer(mapper);
    DisplayOrder order;
    QList<Device> published;
    QObject::connect(mixer.devicesStream().get(), &DeviceListStream::devicesChanged,
        [&](const QList<Device>& devices) { published = devices; });
    mixer.putAllResults(snapshot(int(state.range(0))));
    order.arrange(shown(published));
    int round = 0;
    for (auto _ : state) {
        mixer.putAllResults(rounds[round++ % 2]);
        QList<Device> ordered = order.arrange(shown(published));
        benchmark::DoNotOptimize(ordered);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SnapshotSteady)->Arg(100)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity();

// steady state with nobody heard again: the scanner publishes its cache unchanged (every 500 ms,
// while devices advertise once a second, about half of each snapshot is unchanged)
void BM_SnapshotUnchanged(benchmark::State& state)
{
    const auto mapper = shippedMapper();
    const auto results = snapshot(int(state.range(0)));
    DevicesMixer mixer(mapper);
    DisplayOrder order;
    QList<Device> published;
    QObject::connect(mixer.devicesStream().get(), &DeviceListStream::devicesChanged,
        [&](const QList<Device>& devices) { published = devices; });
    mixer.putAllResults(results);
    order.arrange(shown(published));
    for (auto _ : state) {
        mixer.putAllResults(results);
        QList<Device> ordered = order.arrange(shown(published));
        benchmark::DoNotOptimize(ordered);
    }
}
BENCHMARK(BM_SnapshotUnchanged)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// first snapshot after a refresh: every device is new to the mixer and to the display order
void BM_SnapshotFirst(benchmark::State& state)
{
    const auto mapper = shippedMapper();
    const auto results = snapshot(int(state.range(0)));
    for (auto _ : state) {
        DevicesMixer mixer(mapper);
        DisplayOrder order;
        QList<Device> published;
        QObject::connect(mixer.devicesStream().get(), &DeviceListStream::devicesChanged,
            [&](const QList<Device>& devices) { published = devices; });
        mixer.putAllResults(results);
        QList<Device> ordered = order.arrange(shown(published));
        benchmark::DoNotOptimize(ordered);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SnapshotFirst)->Arg(100)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
