// Cost of applying one scan snapshot to the device list model: 500 demo-like devices whose
// readings all change (as every 500 ms on the demo radio), arrivals and departures, and a
// snapshot without changes. The counters give the rows inserted and changed per snapshot, and,
// with a Qt Quick list view over the model (offscreen, cards of about the expandable card's
// height), the delegates the view creates per snapshot.
#include "app/features/device/domain/history/device_history.h"
#include "app/pages/home/device_list_model.h"
#include "bench/qt_benchmark_main.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

using namespace korvane;

QList<Device> snapshot(int devices, int round, int firstKey = 0)
{
    QList<Device> list;
    list.reserve(devices);
    for (int i = firstKey; i < firstKey + devices; ++i) {
        SensorData data;
        data.mac = QStringLiteral("D4:3A:2C:%1:%2:%3")
                       .arg((i >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                       .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                       .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
                       .toUpper();
        data.temp = 20.0 + (i + round) % 10 / 10.0;
        data.rssi = -60 - (i + round) % 30;
        data.power = 3.3;
        data.humidity = 40.5;
        data.lifetime = std::chrono::seconds(3600 + round);
        data.input0 = false;
        data.collision = (round % 2) == 0;
        list.append(TelemetryDevice(
            DeviceKey{*data.mac}, Metrics{data, QStringLiteral("TH-1"), 1'700'000'000'000'000 + round * 500'000LL}));
    }
    return list;
}

void BM_ApplySnapshotNewReadings(benchmark::State& state)
{
    const int devices = int(state.range(0));
    DeviceListModel model;
    model.applyDevices(snapshot(devices, 0));
    const QList<Device> rounds[2] = {snapshot(devices, 1), snapshot(devices, 2)};
    int round = 0;
    int inserted = 0;
    int changed = 0;
    for (auto _ : state) {
        model.applyDevices(rounds[round++ % 2]);
        inserted += model.lastApplyCounts().inserted;
        changed += model.lastApplyCounts().changed;
    }
    state.counters["rows_inserted_per_snapshot"] = benchmark::Counter(inserted, benchmark::Counter::kAvgIterations);
    state.counters["rows_changed_per_snapshot"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ApplySnapshotNewReadings)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// the first list after a refresh: every row new to an empty model
void BM_ApplyFirstSnapshot(benchmark::State& state)
{
    const QList<Device> list = snapshot(int(state.range(0)), 0);
    for (auto _ : state) {
        DeviceListModel model;
        model.applyDevices(list);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ApplyFirstSnapshot)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ApplySnapshotUnchanged(benchmark::State& state)
{
    DeviceListModel model;
    const QList<Device> list = snapshot(int(state.range(0)), 0);
    model.applyDevices(list);
    for (auto _ : state) {
        model.applyDevices(list);
    }
}
BENCHMARK(BM_ApplySnapshotUnchanged)->Arg(500)->Unit(benchmark::kMicrosecond);

// one device leaves at the front and one arrives at the end of 500
void BM_ApplySnapshotArrivalAndDeparture(benchmark::State& state)
{
    DeviceListModel model;
    int first = 0;
    model.applyDevices(snapshot(500, 0, first));
    for (auto _ : state) {
        ++first;
        model.applyDevices(snapshot(500, 0, first));
    }
}
BENCHMARK(BM_ApplySnapshotArrivalAndDeparture)->Unit(benchmark::kMicrosecond);

// a search on: the same new readings, a text that keeps one device in ten
void BM_ApplySnapshotFiltered(benchmark::State& state)
{
    const int devices = int(state.range(0));
    DeviceListModel model;
    model.setFilterText(QStringLiteral("0:0"));
    model.applyDevices(snapshot(devices, 0));
    const QList<Device> rounds[2] = {snapshot(devices, 1), snapshot(devices, 2)};
    int round = 0;
    for (auto _ : state) {
        model.applyDevices(rounds[round++ % 2]);
    }
    state.counters["rows_shown"] = model.rowCount();
}
BENCHMARK(BM_ApplySnapshotFiltered)->Arg(500)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// the device history taking one list of the scan with new readings for every device, a second
// later on its clock (after the first 300 rounds every device is at its cap)
void BM_HistoryRecordNewReadings(benchmark::State& state)
{
    const int devices = int(state.range(0));
    auto clock = std::make_shared<ManualClock>();
    DeviceHistory history(clock);
    const QList<Device> rounds[2] = {snapshot(devices, 1), snapshot(devices, 2)};
    int round = 0;
    for (auto _ : state) {
        clock->advance(std::chrono::seconds(1));
        history.record(rounds[round++ % 2]);
    }
}
BENCHMARK(BM_HistoryRecordNewReadings)->Arg(500)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// A list view over the model in a window of the application's size; `made` counts the delegates
// it has created.
struct ListViewOverModel {
    explicit ListViewOverModel(DeviceListModel* model)
    {
        window.resize(1280, 720);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            ListView {
                id: view
                property int made: 0
                cacheBuffer: 400
                spacing: 10
                delegate: Rectangle {
                    required property var model
                    width: view.width
                    height: 200
                    property string text: model.mac + " " + model.temp + " " + model.rssi + " " + model.timeStamp
                    property int groups: model.sensorGroups.length
                    Component.onCompleted: view.made++
                }
            })",
            QUrl(QStringLiteral("qrc:/bench/List.qml")));
        view.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(model)}})));
        if (!view) {
            qFatal("%s", qPrintable(component.errorString()));
        }
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(1280, 720));
        window.show();
        settle();
    }
    ~ListViewOverModel() { view.reset(); }
    int made() const { return view->property("made").toInt(); }
    static void settle() { QCoreApplication::processEvents(); }

    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> view;
};

void BM_ApplySnapshotToListView(benchmark::State& state)
{
    const int devices = int(state.range(0));
    const bool arrivals = state.range(1) != 0;
    DeviceListModel model;
    model.applyDevices(snapshot(devices, 0));
    ListViewOverModel list(&model);
    const int madeAtStart = list.made();
    int round = 0;
    int first = 0;
    for (auto _ : state) {
        ++round;
        // readings only, or also one device leaving at the front and one arriving at the end
        first += arrivals ? 1 : 0;
        model.applyDevices(snapshot(devices, round, first));
        ListViewOverModel::settle();
    }
    state.counters["delegates_created_per_snapshot"]
        = benchmark::Counter(list.made() - madeAtStart, benchmark::Counter::kAvgIterations);
    state.counters["delegates_alive_at_start"] = madeAtStart;
}
BENCHMARK(BM_ApplySnapshotToListView)
    ->Args({500, 0})
    ->Args({500, 1})
    ->ArgNames({"devices", "arrivals"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return korvane::bench::runQtBenchmarks<QGuiApplication>(argc, argv);
}
