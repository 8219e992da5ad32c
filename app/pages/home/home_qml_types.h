#pragma once

namespace korvane {

// Registers the device list's types under "Korvane.Native" 1.0: DeviceListModel, ZoomController,
// PinchTracker, QrCode, ScanBlocAdapter (uncreatable) and the singletons DeviceCardFormat and
// MacQrShare (over the ShareService and Clock of `sl` when registered).
void registerHomeQmlTypes();

} // namespace korvane
