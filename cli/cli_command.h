#pragma once

#include <QStringList>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

namespace korvane::cli {

// One subcommand of korvane-cli: gets its arguments (without the subcommand's name) and gives
// the process exit code.
struct CliCommand {
    QString name;
    QString usage;
    QString summary;
    std::function<QCoro::Task<int>(QStringList arguments)> run;
};

// A command-line mistake; the message says what is wrong. Commands throw it and korvane-cli prints
// the message with the command's usage line and exits with 2.
class UsageMistake : public std::runtime_error {
public:
    explicit UsageMistake(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// A file given on the command line that cannot be used (missing, unreadable, of a kind the command
// does not take). korvane-cli prints the message alone and exits with 2, as for a usage mistake.
class FileRejected : public std::runtime_error {
public:
    explicit FileRejected(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The radio cannot be used (no adapter, adapter off, Bluetooth service not running, no
// permission). korvane-cli prints the message, one line naming the cause and what to do, and
// exits with 3.
class RadioUnusable : public std::runtime_error {
public:
    RadioUnusable(const QString& message, QString detail)
        : std::runtime_error(message.toStdString())
        , m_detail(std::move(detail))
    {
    }
    // what the system said; shown with --verbose
    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

// The process exit codes (README, "Exit codes").
namespace exit_code {
    inline constexpr int kDone = 0;
    inline constexpr int kFailed = 1;
    inline constexpr int kUsage = 2;
    inline constexpr int kRadioUnusable = 3;
} // namespace exit_code

// "aa:bb:cc:dd:ee:ff" → "AA:BB:CC:DD:EE:FF", blanks around it ignored; throws UsageMistake for
// anything else.
QString macArgument(const QString& text);

QTextStream& out();
QTextStream& err();
// whether --verbose was given
bool verbose();

// Takes "--name" from the list; true when it was there.
bool takeFlag(QStringList& arguments, const QString& name);
// Takes "--name VALUE" from the list; the value, or a null text when absent.
QString takeOption(QStringList& arguments, const QString& name);

} // namespace korvane::cli
