// What the running application costs while it only shows the home page: the `korvane` process on
// the demo radio with a scenario of n listed devices (copies of the built-in scenario's sensors,
// beacon tags and host at addresses of their own, advertising once a second), software rendering.
// After the first frame and a settling time, the process's CPU time (user + system, from
// /proc/<pid>/stat) and the frames the scene graph rendered are taken over a window of real time.
// Counters: cpu_percent (of one core) and frames_per_second. The window lasts
// KORVANE_BENCH_IDLE_SECONDS (default 20) after KORVANE_BENCH_SETTLE_SECONDS (default 8);
// KORVANE_BENCH_EXECUTABLE names another build's `korvane` to measure.
#include "app/routes.h"
#include "app/startup/application_start_up.h"
#include "bench/application_process.h"
#include "bench/qt_benchmark_main.h"
#include "platform/app_dirs/app_dirs.h"
#include "platform/preferences/preferences_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

int secondsFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The built-in scenario with `count` devices: its listed devices (the sensors, the beacon tags and
// the host, in its order) repeated, each copy at its model's address prefix with a running
// number, in range for the whole run, without GATT services.
bool writeScenario(const QString& path, int count)
{
    QFile builtIn(QStringLiteral(KORVANE_SOURCE_DIR "/assets/demo_scenario.json"));
    if (!builtIn.open(QIODevice::ReadOnly)) {
        return false;
    }
    QJsonObject scenario = QJsonDocument::fromJson(builtIn.readAll()).object();
    QList<QJsonObject> models;
    for (const QJsonValue& value : scenario.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject device = value.toObject();
        const QString id = device.value(QStringLiteral("id")).toString();
        const bool listed = id.startsWith(QLatin1String("D4:3A:2C:")) || id.startsWith(QLatin1String("C8:FD:19:"))
            || id.startsWith(QLatin1String("E0:6A:3D:"));
        // the hidden factory fixture (hw 255) and the unknown hardware code (99) are not listed
        if (listed && !id.endsWith(QLatin1String(":FF")) && !id.endsWith(QLatin1String(":63"))) {
            models.append(device);
        }
    }
    if (models.isEmpty()) {
        return false;
    }
    QJsonArray devices;
    for (int i = 0; i < count; ++i) {
        QJsonObject device = models[i % models.size()];
        const QString prefix = device.value(QStringLiteral("id")).toString().left(9);
        device.insert(QStringLiteral("id"),
            prefix
                + QStringLiteral("%1:%2:%3")
                      .arg((i >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                      .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                      .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
                      .toUpper());
        for (const char* key : {"appearAtMs", "vanishAtMs", "services", "profiles", "faults", "comment"}) {
            device.remove(QLatin1String(key));
        }
        devices.append(device);
    }
    scenario.insert(QStringLiteral("devices"), devices);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(scenario).toJson()) > 0;
}

// user + system CPU time of the process in seconds, from Linux's process table; negative when it
// cannot be read (and on other systems)
double processCpuSeconds(qint64 pid)
{
#if !defined(__linux__)
    Q_UNUSED(pid);
    return -1;
#else
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // the fields after the command name, which is in parentheses and may hold spaces
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return -1;
    }
    // utime and stime are the 14th and 15th fields of the line, the 12th and 13th after the name
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
#endif
}

void BM_HomePageIdle(benchmark::State& state)
{
    const int deviceCount = int(state.range(0));
    const int settleSeconds = secondsFromEnvironment("KORVANE_BENCH_SETTLE_SECONDS", 8);
    const int windowSeconds = secondsFromEnvironment("KORVANE_BENCH_IDLE_SECONDS", 20);
    // another build's application may be measured for a comparison
    const QString executable = qEnvironmentVariableIsSet("KORVANE_BENCH_EXECUTABLE")
        ? qEnvironmentVariable("KORVANE_BENCH_EXECUTABLE")
        : QStringLiteral(KORVANE_BUILD_DIR "/korvane");
    for (auto _ : state) {
        QTemporaryDir data;
        const QString scenarioPath = data.filePath(QStringLiteral("scenario.json"));
        if (!data.isValid() || !korvane::bench::prepareReturningUser(data.path())
            || !writeScenario(scenarioPath, deviceCount)) {
            state.SkipWithError("cannot prepare the data folder or the scenario");
            break;
        }
        QProcess korvane;
        // every frame the scene graph renders logs one line
        QProcessEnvironment environment = korvane::bench::applicationEnvironment(
            data.path(), QStringLiteral("korvane.startup.debug=true\nqt.scenegraph.time.renderloop.debug=true"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        korvane.setProcessEnvironment(environment);
        korvane.setProcessChannelMode(QProcess::MergedChannels);
        korvane.start(executable, {QStringLiteral("--demo"), QStringLiteral("--scenario"), scenarioPath});

        QByteArray output;
        QElapsedTimer elapsed;
        elapsed.start();
        const auto readFor = [&](qint64 untilMs) {
            while (korvane.state() != QProcess::NotRunning && elapsed.elapsed() < untilMs) {
                korvane.waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(50, untilMs - elapsed.elapsed()))));
                output += korvane.readAll();
            }
        };
        while (korvane.state() != QProcess::NotRunning && elapsed.elapsed() < 30000
            && !output.contains(korvane::kFirstApplicationFrameMessage)) {
            readFor(elapsed.elapsed() + 50);
        }
        if (!output.contains(korvane::kFirstApplicationFrameMessage)) {
            korvane.kill();
            korvane.waitForFinished(5000);
            state.SkipWithError("the home page was not shown within 30 s");
            break;
        }
        readFor(elapsed.elapsed() + settleSeconds * 1000);
        const qint64 pid = korvane.processId();
        const double cpuBefore = processCpuSeconds(pid);
        const qint64 framesBefore = output.count("Frame rendered");
        QElapsedTimer window;
        window.start();
        readFor(elapsed.elapsed() + windowSeconds * 1000);
        const double cpuAfter = processCpuSeconds(pid);
        const double seconds = double(window.nsecsElapsed()) / 1e9;
        const qint64 frames = output.count("Frame rendered") - framesBefore;
        korvane.kill();
        korvane.waitForFinished(5000);
        if (cpuBefore < 0 || cpuAfter < 0) {
            state.SkipWithError("the process ended before the measurement");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["cpu_percent"] = 100.0 * (cpuAfter - cpuBefore) / seconds;
        state.counters["frames_per_second"] = double(frames) / seconds;
    }
}
BENCHMARK(BM_HomePageIdle)
    ->Arg(10)
    ->Arg(200)
    ->ArgName("devices")
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return korvane::bench::runQtBenchmarks<QCoreApplication>(argc, argv);
}
