// The device name box: opening a box of 10,000 records, and one put into it.
#include "app/features/device_user_data/data/device_user_data_adapter.h"
#include "platform/box_store/box_store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace korvane;
using namespace korvane::boxstore;

namespace {

constexpr int recordCount = 10000;
const QString boxName = QStringLiteral("DeviceLocalData");

QString macOf(int i)
{
    return QStringLiteral("C8:FD:19:%1:%2:%3")
        .arg((i >> 16) & 0xff, 2, 16, QLatin1Char('0'))
        .arg((i >> 8) & 0xff, 2, 16, QLatin1Char('0'))
        .arg(i & 0xff, 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::shared_ptr<Box> openIn(const QString& folder)
{
    BoxStore store(folder);
    store.registerAdapter(std::make_shared<DeviceUserDataAdapter>());
    return store.openBox(boxName);
}

// A box of `recordCount` named devices in a fresh folder.
void fill(const QString& folder)
{
    auto box = openIn(folder);
    for (int i = 0; i < recordCount; ++i) {
        box->putRecord(macOf(i), DeviceUserData{QStringLiteral("Sensor %1").arg(i), false, macOf(i)});
    }
}

void BM_OpenBoxOf10000Records(benchmark::State& state)
{
    QTemporaryDir dir;
    fill(dir.path());
    for (auto _ : state) {
        auto box = openIn(dir.path());
        benchmark::DoNotOptimize(box->length());
        state.PauseTiming();
        box->close();
        state.ResumeTiming();
    }
    state.counters["records"] = recordCount;
}
BENCHMARK(BM_OpenBoxOf10000Records)->Unit(benchmark::kMillisecond);

// Renames devices in turn; compaction runs whenever the dead frames pass its thresholds, so
// its cost is part of the average.
void BM_PutOneRecordInABoxOf10000(benchmark::State& state)
{
    QTemporaryDir dir;
    fill(dir.path());
    auto box = openIn(dir.path());
    int i = 0;
    for (auto _ : state) {
        const QString key = macOf(i % recordCount);
        box->putRecord(key, DeviceUserData{QStringLiteral("Renamed %1").arg(i), false, key});
        ++i;
    }
    state.counters["dead"] = box->deadEntries();
}
BENCHMARK(BM_PutOneRecordInABoxOf10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
