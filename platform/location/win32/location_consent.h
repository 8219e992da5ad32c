#pragma once

#include <QString>

namespace korvane::win32 {

// The system's location consent switches, as kept by Windows under
// ...\CapabilityAccessManager\ConsentStore\location: "Allow" or "Deny" per level.
enum class ConsentValue { allow, deny, unknown };

// The machine-wide switch: is the location service on for this device.
ConsentValue deviceLocationConsent();
// The user's switch: may applications use location.
ConsentValue userLocationConsent();
// The user's switch for desktop (non-packaged) applications such as this one.
ConsentValue desktopAppsLocationConsent();

// The registry path below HKEY_LOCAL_MACHINE whose changes mean the device switch moved.
const wchar_t* locationConsentKeyPath();

} // namespace korvane::win32
