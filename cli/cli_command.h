#pragma once

#include <QStringList>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <functional>

namespace korvane::cli {

// One subcommand of korvane-cli: gets its arguments (without the subcommand's name) and gives
// the process exit code.
struct CliCommand {
    QString name;
    QString usage;
    QString summary;
    std::function<QCoro::Task<int>(QStringList arguments)> run;
};

QTextStream& out();
QTextStream& err();

// Takes "--name" from the list; true when it was there.
bool takeFlag(QStringList& arguments, const QString& name);
// Takes "--name VALUE" from the list; the value, or a null text when absent.
QString takeOption(QStringList& arguments, const QString& name);

} // namespace korvane::cli
