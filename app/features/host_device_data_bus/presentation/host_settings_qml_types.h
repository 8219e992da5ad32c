#pragma once

namespace korvane {

// The gateway settings page's C++ types (HostDeviceDataBusBlocAdapter, DeviceSelectionLists)
// under "Korvane.Native" 1.0, and its scoped module "deviceDetails".
void registerHostSettingsQmlTypes();

} // namespace korvane
