#pragma once

namespace korvane {

// ConnectBlocAdapter and DeviceInfo for the views, under "Korvane.Native" 1.0.
void registerConnectQmlTypes();

} // namespace korvane
