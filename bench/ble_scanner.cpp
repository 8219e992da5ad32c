// Cost of the scanner's work per received advertisement and per published snapshot.
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "bench/qt_benchmark_main.h"
#include "platform/ble/simulated/korvane_frame_encoder.h"
#include "platform/ble/simulated/simulated_ble_central.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace korvane;

namespace {

// Spreads the index over the last three bytes, so addresses stay distinct below 2^24: 999 is 0x3E7
// and gives D4:3A:2C:00:03:E7. toUpper is needed because arg() writes hex digits in lower case.
QString address(int i)
{
    return QStringLiteral("D4:3A:2C:%1:%2:%3")
        .arg((i >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// advertisements of `devices` sensors, alternating advertisement (maker frame) and scan response (empty)
std::vector<BleScanResult> traffic(int devices)
{
    KorvaneFrame frame;
    frame.hw = 1;
    frame.temp = 21.5;
    std::vector<BleScanResult> packets;
    for (int i = 0; i < devices; ++i) {
        BleScanResult advertisement;
        advertisement.peripheral.remoteId = address(i);
        advertisement.advertisement.manufacturerData.insert(0xFFFF, encodeKorvaneFrame(frame));
        advertisement.rssi = -60;
        // The copy keeps the address and rssi, so both packets belong to one device and only the
        // maker frame is dropped. Frames therefore sit at the even indexes of the result.
        BleScanResult response = advertisement;
        response.advertisement.manufacturerData.clear();
        packets.push_back(advertisement);
        packets.push_back(response);
    }
    return packets;
}

// Packets from traffic() reach the scanner by direct calls, not through this central.
std::shared_ptr<BleCentral> idleRadio() { return std::make_shared<SimulatedBleCentral>(SimulatedScenario{}); }

} // namespace

// Ingest of one advertisement into a cache of `range(0)` devices (the merge, the rules, the cache).
static void BM_ScannerIngestAdvertisement(benchmark::State& state)
{
    LocalBluetoothScanner scanner(idleRadio());
    const auto packets = traffic(int(state.range(0)));
    std::size_t next = 0;
    std::int64_t time = 0;
    for (auto _ : state) {
        scanner.ingestAdvertisement(packets[next], ++time);
        // Wraps by comparison, sparing the timed loop a modulo. 1,000 devices make 2,000 packets,
        // so after 2,000 iterations every address has been seen before. The packet list must not
        // be empty.
        next = next + 1 == packets.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScannerIngestAdvertisement)->Arg(10)->Arg(1000);

// One snapshot of 1,000 cached devices.
static void BM_ScannerSnapshot(benchmark::State& state)
{
    LocalBluetoothScanner scanner(idleRadio());
    auto stream = scanner.startScan();
    qsizetype published = 0;
    QObject::connect(stream.get(), &ScanSnapshotStream::snapshot,
        [&](const QList<BleScanResult>& list) { published = list.size(); });
    for (const auto& packet : traffic(int(state.range(0)))) {
        scanner.ingestAdvertisement(packet, systemClock()->nowMicros());
    }
    for (auto _ : state) {
        scanner.emitCachedSnapshot();
    }
    // Both packets of a device must merge into one entry: 2,000 ingested packets have to give a
    // list of 1,000. A run in which no snapshot arrived fails too, as published stays 0.
    if (published != state.range(0))
        state.SkipWithError("snapshot incomplete");
}
BENCHMARK(BM_ScannerSnapshot)->Arg(1000);

int main(int argc, char** argv)
{
    return korvane::bench::runQtBenchmarks<QCoreApplication>(argc, argv);
}
