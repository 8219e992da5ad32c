#pragma once

#include "platform/location/location_service.h"

#include <QWinEventNotifier>

#include <memory>

namespace korvane {

// The Windows location service: its on/off switch is read from the system's consent store, a
// registry watch reports its changes, and the location page of the system settings is where the
// user switches it.
class WindowsLocationService final : public LocationService {
    Q_OBJECT
public:
    WindowsLocationService();
    ~WindowsLocationService() override;

    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<bool> serviceEnabled() override;
    QCoro::Task<> openLocationSettings() override;

private:
    bool readServiceSwitch() const;
    void armWatch();
    void onKeyChanged();

    void* m_key = nullptr; // HKEY of the watched consent key
    void* m_event = nullptr; // HANDLE signalled on a change
    std::unique_ptr<QWinEventNotifier> m_notifier;
    bool m_lastEnabled = true;
};

} // namespace korvane
