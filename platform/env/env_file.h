#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

namespace korvane {

class EnvFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The values of the application's environment file (".env"): lines "NAME=value", with optional
// "export " before the name, optional single or double quotes around the value, "#" comments and
// blank lines. Lines of another form are skipped. The values are kept here, apart from the
// process environment, which they never change.
class EnvFile {
public:
    static inline const QString assetPath = QStringLiteral(":/assets/.env");

    // The application's one store.
    static EnvFile& instance();

    // Replaces the values by the file's; throws EnvFileError when it is missing or unreadable
    // (the store is then left as it was).
    void load(const QString& path = assetPath);

    // Parses the text of an environment file.
    static QHash<QString, QString> parse(const QString& text);

    std::optional<QString> value(const QString& name) const;
    const QHash<QString, QString>& values() const { return m_values; }
    bool isLoaded() const { return m_loaded; }

private:
    QHash<QString, QString> m_values;
    bool m_loaded = false;
};

} // namespace korvane
