// Start-up time of the application: from starting the `korvane` process (runner, application
// library, registrations, QML) to the first frame of the home page, with the demo radio and a data
// folder whose preferences say the intro was already completed. Each repetition starts a fresh
// process; the aggregates give the median of the repetitions.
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_StartUpToFirstHomeFrame(benchmark::State& state)
{
    const QString executable = QStringLiteral(KORVANE_BUILD_DIR "/korvane");
    for (auto _ : state) {
        QTemporaryDir data;
        if (!data.isValid() || !korvane::bench::prepareReturningUser(data.path())) {
            state.SkipWithError("cannot prepare the data folder");
            break;
        }
        QProcess korvane;
        korvane.setProcessEnvironment(
            korvane::bench::applicationEnvironment(data.path(), QStringLiteral("korvane.startup.debug=true")));
        korvane.setProcessChannelMode(QProcess::MergedChannels);

        QElapsedTimer elapsed;
        elapsed.start();
        korvane.start(executable, {QStringLiteral("--demo")});
        QByteArray output;
        bool shown = false;
        while (!shown && korvane.state() != QProcess::NotRunning && elapsed.elapsed() < 30000) {
            korvane.waitForReadyRead(50);
            output += korvane.readAll();
            shown = output.contains(korvane::kFirstApplicationFrameMessage);
        }
        const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
        korvane.kill();
        korvane.waitForFinished(5000);
        if (!shown) {
            state.SkipWithError("the home page was not shown within 30 s");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartUpToFirstHomeFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return korvane::bench::runQtBenchmarks<QCoreApplication>(argc, argv);
}
