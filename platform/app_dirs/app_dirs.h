#pragma once

#include <QString>

namespace korvane {

// The application's folders. The environment variable KORVANE_DATA_DIR, when set, replaces the
// system's base folders (tests and walkthroughs start from a fresh folder): the roaming data
// folder then lies below it, documents in "Documents" and temporary files in "Temp" inside it.
// Nothing here creates a folder.
namespace appdirs {

    inline constexpr const char* dataDirVariable = "KORVANE_DATA_DIR";

    // The user's documents folder.
    QString documentsFolder();
    // The folder for temporary files.
    QString temporaryFolder();
    // <roaming application data>/<company>/<product>; the company level is left out when the
    // company name is empty, an empty product name is replaced by the executable's base name.
    // Empty when no base folder can be determined.
    QString roamingApplicationDataFolder();

    // One folder name made safe: each of < > : " / \ | ? * becomes "_", trailing white space and
    // dots are removed, and the name is cut to 255 characters.
    QString sanitizedFolderName(const QString& name);

    // The same folder from explicit parts (empty when `base` is empty).
    QString roamingApplicationDataFolder(const QString& base, const QString& company, const QString& product);

} // namespace appdirs
} // namespace korvane
