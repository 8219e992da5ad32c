// korvane-cli: the application core without UI, for scripting and end-to-end checks.
#include "cli/cli_command.h"
#include "korvane_build_info.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <vector>

namespace korvane::cli {

// The stream is made on the first call and shared by all callers. It keeps text in a buffer, so
// whoever prints something the user should see at once has to flush it.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Set in main before the command starts; the rest of the program reads it through verbose().
static bool g_verbose = false;

bool verbose() { return g_verbose; }

// Removes every occurrence, wherever it stands, so a flag given twice leaves nothing behind for
// the caller's check of leftover arguments.
bool takeFlag(QStringList& arguments, const QString& name) { return arguments.removeAll(name) > 0; }

// Takes the first occurrence and the argument after it, whatever that looks like. A null string
// comes back when the option is absent, and also when it stands last without a value; in that case
// its name stays in the list, where the caller can report it as incomplete.
QString takeOption(QStringList& arguments, const QString& name)
{
    const int at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size()) {
        return {};
    }
    const QString value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return value;
}

QString macArgument(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$"));
    // Upper case gives one spelling per address: " d4:3a:2c:10:00:01" becomes "D4:3A:2C:10:00:01",
    // the form the pattern accepts and the names command uses as its key.
    const QString mac = text.trimmed().toUpper();
    if (!pattern.match(mac).hasMatch()) {
        throw UsageMistake(QStringLiteral("Not a MAC address: \"%1\" (expected six hexadecimal pairs such as "
                                          "D4:3A:2C:10:00:01)")
                               .arg(text));
    }
    return mac;
}

CliCommand scanCommand();
CliCommand decodeCommand();
CliCommand namesCommand();
CliCommand intervalCommand();
CliCommand hostCommand();
CliCommand updateCommand();

// Subcommands, in the order --help lists them. Each area adds its entry here.
static std::vector<CliCommand> commands()
{
    return {
        scanCommand(),
        decodeCommand(),
        namesCommand(),
        intervalCommand(),
        hostCommand(),
        updateCommand(),
    };
}

static void printHelp(const std::vector<CliCommand>& list)
{
    out() << "Usage: korvane-cli [--help] [--version] [--verbose] COMMAND [ARGUMENTS]\n\n"
          << "KORVANE companion application core without a window.\n"
          << "Every command that uses the radio accepts --demo (built-in demo radio), --scenario FILE and\n"
          << "--replay FILE [--speed N] (plays a scan recording made with scan --record).\n"
          << "--verbose shows the radio's diagnostics and the Bluetooth library's warnings.\n\n"
          << "Exit codes: 0 done, 1 the work failed, 2 wrong command line or unusable file,\n"
          << "3 Bluetooth cannot be used (no adapter, adapter off, service not running, no permission).\n\n"
          << "Commands:\n";
    for (const auto& command : list) {
        out() << "  " << command.usage << "\n      " << command.summary << "\n";
    }
    out().flush();
}

// `command` and `exitCode` refer to objects in main, which stays in exec() until the exit() at the
// end here, so both outlive the coroutine. The specific exceptions come before std::exception
// because the first handler that matches wins.
static QCoro::Task<> runCommand(const CliCommand& command, QStringList arguments, int* exitCode)
{
    try {
        *exitCode = co_await command.run(std::move(arguments));
    } catch (const UsageMistake& mistake) {
        err() << mistake.what() << "\nUsage: korvane-cli " << command.usage << "\n";
        *exitCode = exit_code::kUsage;
    } catch (const FileRejected& rejected) {
        err() << rejected.what() << "\n";
        *exitCode = exit_code::kUsage;
    } catch (const RadioUnusable& unusable) {
        err() << unusable.what() << "\n";
        if (verbose() && !unusable.detail().isEmpty()) {
            err() << "(" << unusable.detail() << ")\n";
        }
        *exitCode = exit_code::kRadioUnusable;
    } catch (const std::exception& error) {
        err() << error.what() << "\n";
        *exitCode = 1;
    }
    err().flush();
    out().flush();
    QCoreApplication::exit(*exitCode);
}

} // namespace korvane::cli

int main(int argc, char* argv[])
{
    using namespace korvane::cli;
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION_TEXT));

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // diagnostics of the radio and the connection manager, and the radio library's own warnings,
    // only when asked for: without them a failure is the one line the command prints
    g_verbose = takeFlag(arguments, QStringLiteral("--verbose"));
    // A QT_LOGGING_RULES with content leaves the filters alone, even without --verbose.
    if (!g_verbose && qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqt.bluetooth*=false"));
    }
    const auto list = commands();
    // --verbose has been taken out by now, so "--verbose --help" works, while a bare "--verbose"
    // counts as no arguments: help is printed and the exit code is 2.
    if (arguments.isEmpty() || arguments.first() == u"--help" || arguments.first() == u"-h") {
        printHelp(list);
        return arguments.isEmpty() ? 2 : 0;
    }
    if (arguments.first() == u"--version") {
        out() << KORVANE_VERSION_TEXT << "\n";
        out().flush();
        return 0;
    }
    const QString name = arguments.takeFirst();
    for (const auto& command : list) {
        if (command.name == name) {
            int exitCode = 1;
            // The command starts from inside the event loop. One that finishes without ever
            // suspending would otherwise call QCoreApplication::exit() before exec(), where it has
            // no effect, and the program would never end.
            QTimer::singleShot(0, [&] { runCommand(command, arguments, &exitCode); });
            const int code = application.exec();
            return code;
        }
    }
    err() << "Unknown command: " << name << "\nSee korvane-cli --help.\n";
    err().flush();
    return 2;
}
