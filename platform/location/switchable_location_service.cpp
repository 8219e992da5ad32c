/*
 * Answers status queries from a flag held in memory, unless a stored error message makes them
 * throw.
 */
#include "platform/location/switchable_location_service.h"

#include <stdexcept>

namespace korvane {

QCoro::Task<bool> SwitchableLocationService::isLocationServiceEnabled()
{
    if (!m_queryError.isEmpty()) {
        throw std::runtime_error(m_queryError.toStdString());
    }
    co_return m_enabled;
}

QCoro::Task<bool> SwitchableLocationService::serviceEnabled() { return isLocationServiceEnabled(); }

QCoro::Task<> SwitchableLocationService::openLocationSettings()
{
    ++m_settingsOpened;
    co_return;
}

void SwitchableLocationService::setEnabled(bool enabled)
{
    if (enabled == m_enabled) {
        return;
    }
    // The new value is stored before the signal goes out, so a slot that queries the service
    // already sees it.
    m_enabled = enabled;
    Q_EMIT serviceStatusChanged(enabled ? LocationServiceStatus::enabled : LocationServiceStatus::disabled);
}

} // namespace korvane
