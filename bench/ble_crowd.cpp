// The radio path in a crowd: the Qt Bluetooth back end, the scanner and the device list with 300
// sensors around, each advertising about once a second and every report signalled as bluetoothd
// signals it (the fake BlueZ of the radio tests on a private bus). Reports the CPU this process
// takes as a share of one core while the crowd is listed, and how long after its first report from
// the stack each sensor is listed with its own readings.
//
//   build/bench/bench/bench_ble_crowd [--benchmark_filter=...]
// Needs dbus-daemon and python3 with dbus and gi (the test packages); skipped without them.
#include "app/features/device/data/hw_definitions/local_hw_definitions_data_source.h"
#include "app/features/device/data/repository/devices_repository.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "bench/qt_benchmark_main.h"
#include "platform/ble/qt/qt_ble_central.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

using namespace korvane;
using namespace std::chrono_literals;

const QString kPython = QStringLiteral("/usr/bin/python3");

// runs the event loop for `ms`
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void await(QCoro::Task<> task)
{
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
}

template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        result = co_await std::move(task);
        loop.quit();
    };
    auto running = runner();
    if (!result)
        loop.exec();
    return std::move(*result);
}

QString crowdAddress(int n)
{
    return QStringLiteral("C0:FF:EE:%1:%2:%3")
        .arg(n >> 16, 2, 16, QLatin1Char('0'))
        .arg((n >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(n & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool hasItsReadings(const Device& device, int n)
{
    const SensorData& data = device.metrics().sensorData;
    return data.temp && data.humidity && qAbs(*data.temp - (1000 + n) / 100.0) < 0.001
        && qAbs(*data.humidity - (2000 + 10 * (n % 500)) / 100.0) < 0.001;
}

void BM_RadioPathWithACrowd(benchmark::State& state)
{
    const int crowd = int(state.range(0));
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
        || QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbus, gi")}) != 0) {
        state.SkipWithError("dbus-daemon or python3-dbus/python3-gi is missing");
        return;
    }
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
    if (!bus.waitForStarted(5000) || !bus.waitForReadyRead(5000)) {
        state.SkipWithError("dbus-daemon did not start");
        return;
    }
    // Qt keeps one system-bus connection per process: the private bus is named before it is made
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.readLine().trimmed());
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.64");
    QProcess bluez;
    bluez.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bluez.start(kPython,
        {QStringLiteral(KORVANE_SOURCE_DIR "/tests/ble/fixtures/fake_bluez.py"), QStringLiteral("--crowd"),
            QString::number(crowd)});
    if (!bluez.waitForStarted(5000) || !bluez.waitForReadyRead(20'000)) {
        state.SkipWithError("the fake BlueZ did not start");
        return;
    }

    for (auto _ : state) {
        auto central = std::make_shared<QtBleCentral>();
        auto scanner = std::make_shared<LocalBluetoothScanner>(central);
        const auto definitions = await(LocalHWDefenitionsDataSource().load());
        auto repository
            = std::make_shared<DevicesRepository>(scanner, std::make_shared<const DeviceMapper>(definitions));
        QElapsedTimer clock;
        clock.start();
        // per sensor: when the stack first reported it, when it was first listed with its readings
        QHash<QString, qint64> firstReport;
        QHash<QString, qint64> firstListed;
        QObject::connect(central.get(), &BleCentral::scanResult, [&](const BleScanResult& result) {
            if (!firstReport.contains(result.peripheral.remoteId))
                firstReport.insert(result.peripheral.remoteId, clock.elapsed());
        });
        QHash<QString, int> numbers;
        for (int n = 1; n <= crowd; ++n)
            numbers.insert(crowdAddress(n), n);
        const auto stream = await(repository->startScan());
        QObject::connect(stream.get(), &DeviceListStream::devicesChanged, [&](const QList<Device>& devices) {
            for (const Device& device : devices) {
                const QString& key = device.key().str;
                const auto n = numbers.constFind(key);
                if (n != numbers.constEnd() && !firstListed.contains(key) && hasItsReadings(device, *n))
                    firstListed.insert(key, clock.elapsed());
            }
        });
        // every sensor heard and listed, then the steady crowd measured
        const std::clock_t cpuBefore = std::clock();
        const qint64 wallBefore = clock.elapsed();
        runFor(20'000);
        const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        const double wallSeconds = double(clock.elapsed() - wallBefore) / 1000.0;
        await(repository->stopScan());

        std::vector<qint64> delays;
        for (auto it = firstListed.cbegin(); it != firstListed.cend(); ++it)
            delays.push_back(it.value() - firstReport.value(it.key(), it.value()));
        std::sort(delays.begin(), delays.end());
        state.counters["listed"] = double(firstListed.size());
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpuSeconds / wallSeconds;
        state.counters["listed_after_ms_median"] = delays.empty() ? -1.0 : double(delays[delays.size() / 2]);
        state.counters["listed_after_ms_max"] = delays.empty() ? -1.0 : double(delays.back());
    }
    bluez.write("quit\n");
    bluez.waitForFinished(3000);
    bus.kill();
    bus.waitForFinished(3000);
}
BENCHMARK(BM_RadioPathWithACrowd)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return korvane::bench::runQtBenchmarks<QCoreApplication>(argc, argv); }
