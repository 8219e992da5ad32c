#include "app/features/dfu/domain/firmware_file_rule.h"

namespace korvane {

bool isSelectableFirmwareFile(const QString& fileName)
{
    // the text after the last "." in lower case; the whole name when it has none
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    return extension == QLatin1String("zip") || extension == QLatin1String("gbl");
}

} // namespace korvane
