#pragma once

#include <QString>

namespace korvane {

// The sample firmware files that come with the application (assets/firmware_samples, made by
// scripts/make_firmware.py): an OTA image and a DFU package that the demo radio's updatable
// devices take.
inline constexpr const char* kFirmwareSamplesResource = ":/assets/firmware_samples";

// Writes the samples into `folder` (made when missing) so that a file dialog can offer them; a
// sample already there with the same content is left alone. Gives the folder, or empty when it
// could not be written.
QString writeFirmwareSamples(const QString& folder);

// Where the application puts them: "firmware_samples" in the roaming application-data folder
// (empty when that cannot be determined).
QString firmwareSamplesFolder();

} // namespace korvane
