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

// "aa:bb:cc:dd:ee:ff" → "AA:BB:CC:DD:EE:FF", blanks around it ignored; throws UsageMistake for
// anything else.
QString macArgument(const QString& text);

QTextStream& out();
QTextStream& err();

// Takes "--name" from the list; true when it was there.
bool takeFlag(QStringList& arguments, const QString& name);
// Takes "--name VALUE" from the list; the value, or a null text when absent.
QString takeOption(QStringList& arguments, const QString& name);

} // namespace korvane::cli
