#pragma once

#include <QString>

namespace korvane {

// The kind of firmware file a name gives, by the text after its last "." in any case (the whole
// name when it has none): a Nordic DFU package ".zip", a Silicon Labs OTA image ".gbl", or
// another file.
enum class FirmwareFileKind { package, image, other };
FirmwareFileKind firmwareFileKind(const QString& fileName);

// The firmware files an update takes: a package or an image. The firmware page refuses any other
// file when it is picked; korvane-cli update refuses it before connecting.
bool isSelectableFirmwareFile(const QString& fileName);

} // namespace korvane
