#pragma once

namespace korvane {

// The place of the mapping from the radio layer's adapter state to BluetoothStatus, for when
// the radio layer reports one.
class BluetoothAdapterStateToBluetoothStatus {};

} // namespace korvane
