/*
 * Works out folder paths as text. Each folder function without arguments asks the override
 * variable first and turns to the system's location only when that is empty. The roaming folder
 * takes two steps: one overload picks the base, the other cleans the company and product names and
 * joins them below it.
 */
#include "platform/app_dirs/app_dirs.h"

#include "korvane_build_info.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvane::appdirs {
namespace {

    // An unset variable and one set to an empty text both give an empty string, so both mean "no
    // override".
    QString overrideBase() { return qEnvironmentVariable(dataDirVariable); }

    QString productName() { return QStringLiteral("korvane"); }

    QString executableBaseName()
    {
        const QString path = QCoreApplication::applicationFilePath();
        return path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
    }

} // namespace

QString documentsFolder()
{
    const QString base = overrideBase();
    if (!base.isEmpty()) {
        return QDir(base).filePath(QStringLiteral("Documents"));
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString temporaryFolder()
{
    const QString base = overrideBase();
    if (!base.isEmpty()) {
        return QDir(base).filePath(QStringLiteral("Temp"));
    }
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString roamingApplicationDataFolder()
{
    QString base = overrideBase();
    if (base.isEmpty()) {
#ifdef Q_OS_WIN
        // %APPDATA%, the roaming folder
        base = qEnvironmentVariable("APPDATA");
#endif
        // Reached without an override, and on Windows only when APPDATA gives nothing either.
        if (base.isEmpty()) {
            base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        }
    }
    return roamingApplicationDataFolder(base, QStringLiteral(KORVANE_COMPANY_NAME), productName());
}

QString sanitizedFolderName(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe) {
        switch (c.unicode()) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    // Trimming runs from the end: "Demo. ." shrinks to "Demo". A name of dots alone, such as "..",
    // becomes empty, so it cannot lead to the parent folder.
    qsizetype end = safe.size();
    while (end > 0 && (safe.at(end - 1).isSpace() || safe.at(end - 1) == QLatin1Char('.'))) {
        --end;
    }
    safe.truncate(end);
    return safe.left(255);
}

QString roamingApplicationDataFolder(const QString& base, const QString& company, const QString& product)
{
    if (base.isEmpty()) {
        return {};
    }
    QDir folder(base);
    const QString companyFolder = sanitizedFolderName(company);
    QString productFolder = sanitizedFolderName(product);
    // Tested after cleaning, so a product name made only of dots or spaces also falls back to the
    // executable's name.
    if (productFolder.isEmpty()) {
        productFolder = sanitizedFolderName(executableBaseName());
    }
    // A relative base is resolved against the current directory here.
    QString path = folder.absolutePath();
    if (!companyFolder.isEmpty()) {
        path = QDir(path).filePath(companyFolder);
    }
    if (!productFolder.isEmpty()) {
        path = QDir(path).filePath(productFolder);
    }
    return QDir::cleanPath(path);
}

} // namespace korvane::appdirs
