#pragma once

namespace korvane {

// The place of a real adapter controller (switching the adapter, reading its state). The radio
// layer reports no adapter state on the supported systems, so it has no operations yet.
class BluetoothAdapterController {
public:
    virtual ~BluetoothAdapterController() = default;
};

class LocalBluetoothAdapterController final : public BluetoothAdapterController {};

} // namespace korvane
