#pragma once

#include <QString>

namespace korvane {

// The firmware files an update takes, told by the name's extension in any case: a Nordic DFU
// package ".zip" or a Silicon Labs OTA image ".gbl". The firmware page refuses any other file when
// it is picked; korvane-cli update refuses it before connecting.
bool isSelectableFirmwareFile(const QString& fileName);

} // namespace korvane
