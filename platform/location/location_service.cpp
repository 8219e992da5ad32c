/*
 * Picks the location back end at compile time, so a build contains just one of the two
 * implementations behind the shared interface.
 */
#include "platform/location/location_service.h"

#ifdef Q_OS_WIN
#include "platform/location/win32/windows_location_service.h"
#else
#include "platform/location/always_on_location_service.h"
#endif

namespace korvane {

std::shared_ptr<LocationService> createPlatformLocationService()
{
#ifdef Q_OS_WIN
    return std::make_shared<WindowsLocationService>();
#else
    return std::make_shared<AlwaysOnLocationService>();
#endif
}

} // namespace korvane
