/*
 * Reads an environment file into a hash of names and values that the rest of the application
 * queries by name. load() reads the whole file, has parse() build a fresh hash and only then
 * replaces the stored one, so lookups made before a successful load() find nothing. parse()
 * touches no stored state and can be used alone on any text.
 */
#include "platform/env/env_file.h"

#include <QFile>
#include <QRegularExpression>

namespace korvane {

EnvFile& EnvFile::instance()
{
    static EnvFile store;
    return store;
}

void EnvFile::load(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        throw EnvFileError(("environment file not found: " + path).toStdString());
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw EnvFileError(("environment file cannot be read: " + path + ": " + file.errorString()).toStdString());
    }
    m_values = parse(QString::fromUtf8(file.readAll()));
    m_loaded = true;
}

QHash<QString, QString> EnvFile::parse(const QString& text)
{
    // The lazy value group leaves trailing blanks to the \s* after it: "export A.B = x y " gives
    // the name "A.B" and the value "x y".
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*(?:export\s+)?([A-Za-z_][A-Za-z0-9_.]*)\s*=\s*(.*?)\s*$)"));
    QHash<QString, QString> values;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QRegularExpressionMatch match = line.match(raw);
        if (!match.hasMatch()) {
            continue;
        }
        QString value = match.captured(2);
        // The size check keeps a lone quote character from counting as both the opening and the
        // closing one.
        const bool quoted = value.size() >= 2
            && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front();
        if (quoted) {
            value = value.mid(1, value.size() - 2);
        } else {
            // an unquoted value ends at a comment
            const qsizetype comment = value.indexOf(QStringLiteral(" #"));
            if (comment >= 0) {
                value = value.left(comment).trimmed();
            }
        }
        // A name that occurs twice keeps its last value.
        values.insert(match.captured(1), value);
    }
    return values;
}

std::optional<QString> EnvFile::value(const QString& name) const
{
    auto it = m_values.constFind(name);
    // An unset name gives nullopt, whereas "NAME=" gives an empty string.
    if (it == m_values.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace korvane
