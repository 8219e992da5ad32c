#pragma once

namespace korvane {

// The Bluetooth adapter as the application sees it. The last two stand for an adapter that is
// neither usable nor known to be off; both are shown as loading.
enum class BluetoothStatus { enabled = 0, disabled = 1, unavailable = 2, unknown = 3 };

} // namespace korvane
