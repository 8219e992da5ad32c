#include "app/features/dfu/domain/firmware_file_rule.h"

namespace korvane {

FirmwareFileKind firmwareFileKind(const QString& fileName)
{
    // the text after the last "." in lower case; the whole name when it has none
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    if (extension == QLatin1String("zip")) {
        return FirmwareFileKind::package;
    }
    if (extension == QLatin1String("gbl")) {
        return FirmwareFileKind::image;
    }
    return FirmwareFileKind::other;
}

bool isSelectableFirmwareFile(const QString& fileName) { return firmwareFileKind(fileName) != FirmwareFileKind::other; }

} // namespace korvane
