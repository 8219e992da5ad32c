/*
 * Turns the command line into the radio the program talks to. The check made beforehand and the
 * making itself read the options through the same two parsers, so they agree on whether the radio
 * is real or simulated. A null text stands for an absent option, and the real radio is chosen only
 * when both the scenario and the recording are null. The simulated radio gets a scenario, a
 * recording or both. Incomplete options end in std::runtime_error, while unusable lines of a
 * recording are merely reported as long as some result is left to play.
 */
#include "platform/ble/ble_central_factory.h"

#include "platform/ble/qt/qt_ble_central.h"
#include "platform/ble/scan_recording.h"
#include "platform/ble/simulated/simulated_ble_central.h"

#include <QDebug>

#include <stdexcept>

namespace korvane {

namespace {

    // the value after `name`, a null text when the option is absent; throws when it has none
    QString optionValue(const QStringList& arguments, const QString& name, const char* missing)
    {
        // The first occurrence counts, so a repeated option is ignored. A following word that
        // begins with "--" is taken for the next option: "--replay --speed 2" throws instead of
        // opening a file named "--speed".
        const int at = arguments.indexOf(name);
        if (at < 0) {
            return {};
        }
        if (at + 1 >= arguments.size() || arguments.at(at + 1).startsWith(QStringLiteral("--"))) {
            throw std::runtime_error(missing);
        }
        return arguments.at(at + 1);
    }

} // namespace

QString scenarioPathFromArguments(const QStringList& arguments)
{
    // Looked up before --demo, so a named file wins when both are given.
    const QString path = optionValue(arguments, QStringLiteral("--scenario"), "--scenario needs a file name");
    if (!path.isNull()) {
        return path;
    }
    if (arguments.contains(QStringLiteral("--demo"))) {
        return QString::fromLatin1(kBuiltInDemoScenario);
    }
    return {};
}

ReplayChoice replayFromArguments(const QStringList& arguments)
{
    ReplayChoice choice;
    choice.path = optionValue(arguments, QStringLiteral("--replay"), "--replay needs a recording file name");
    const QString speed = optionValue(arguments, QStringLiteral("--speed"), "--speed needs a number");
    if (!speed.isNull()) {
        if (choice.path.isNull()) {
            throw std::runtime_error("--speed is only for --replay FILE");
        }
        bool ok = false;
        choice.speed = speed.toDouble(&ok);
        if (!ok || !(choice.speed > 0) || choice.speed > 1e6) {
            throw std::runtime_error(QStringLiteral("--speed must be a number above 0 such as 2 or 0.5, not \"%1\"")
                                         .arg(speed)
                                         .toStdString());
        }
    }
    return choice;
}

QCoro::Task<std::optional<BleUnusable>> checkRadioBeforeMaking(QStringList arguments)
{
    // The replay options are read only when no scenario is asked for, so a faulty --speed beside
    // --demo first throws in createBleCentral.
    if (!scenarioPathFromArguments(arguments).isNull() || !replayFromArguments(arguments).path.isNull()) {
        co_return std::nullopt; // the simulated radio
    }
#ifdef Q_OS_LINUX
    co_return co_await QtBleCentral::checkBluez(QtBleCentralTiming{}.usableQueryLimit);
#else
    co_return std::nullopt;
#endif
}

std::shared_ptr<BleCentral> createBleCentral(
    const QStringList& arguments, const std::function<void(const QString&)>& report)
{
    const QString scenarioPath = scenarioPathFromArguments(arguments);
    const ReplayChoice replay = replayFromArguments(arguments);
    if (scenarioPath.isNull() && replay.path.isNull()) {
        return std::make_shared<QtBleCentral>();
    }
    // A replay on its own starts from a default-made scenario, so only the recording supplies what
    // is heard.
    auto central = std::make_shared<SimulatedBleCentral>(
        scenarioPath.isNull() ? SimulatedScenario{} : SimulatedScenario::fromFile(scenarioPath));
    if (!replay.path.isNull()) {
        const ScanRecording recording = readScanRecording(replay.path);
        if (recording.results.isEmpty()) {
            // nothing to play: a window or a scan that waits for ever would hide it
            QString why = QStringLiteral("%1: no usable scan result in the recording").arg(replay.path);
            if (!recording.problems.isEmpty()) {
                const ScanRecordingProblem& first = recording.problems.first();
                why += QStringLiteral(" (line %1: %2)").arg(first.line).arg(first.message);
            }
            throw std::runtime_error(why.toStdString());
        }
        // Reached only when there is something to play; otherwise the error above has already
        // quoted the first problem.
        for (const ScanRecordingProblem& problem : recording.problems) {
            const QString text
                = QStringLiteral("%1 line %2: %3").arg(replay.path).arg(problem.line).arg(problem.message);
            if (report) {
                report(text);
            } else {
                qWarning().noquote() << text;
            }
        }
        central->playRecording(recording.results, replay.speed);
    }
    return central;
}

} // namespace korvane
