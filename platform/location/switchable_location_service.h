#pragma once

#include "platform/location/location_service.h"

namespace korvane {

// A location service whose status is set by hand (tests, demonstrations). A change raises
// serviceStatusChanged; setting the current status again raises nothing.
class SwitchableLocationService final : public LocationService {
    Q_OBJECT
public:
    explicit SwitchableLocationService(bool enabled = true)
        : m_enabled(enabled)
    {
    }

    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<bool> serviceEnabled() override;
    QCoro::Task<> openLocationSettings() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Makes the status queries fail with this message (empty: they answer again).
    void setQueryError(QString message) { m_queryError = std::move(message); }
    int settingsOpenedCount() const { return m_settingsOpened; }

private:
    bool m_enabled;
    QString m_queryError;
    int m_settingsOpened = 0;
};

} // namespace korvane
