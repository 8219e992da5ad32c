#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvane {

// Whether the system's location service is switched on.
enum class LocationServiceStatus { disabled, enabled };

// The system's location service: is it on, when does that change, and where the user switches
// it. The application never switches the service itself.
class LocationService : public QObject {
    Q_OBJECT
public:
    ~LocationService() override = default;

    // Whether the system location service is on.
    virtual QCoro::Task<bool> isLocationServiceEnabled() = 0;
    // Whether positions can be obtained from the location facility (the service is on and the
    // application may use it).
    virtual QCoro::Task<bool> serviceEnabled() = 0;
    // Opens the system's location settings page; where there is none, does nothing.
    virtual QCoro::Task<> openLocationSettings() = 0;

Q_SIGNALS:
    // Raised on every change of the service's status.
    void serviceStatusChanged(korvane::LocationServiceStatus status);
};

// The back end of this platform: on Windows the system location service, elsewhere one that is
// always on and has no settings page.
std::shared_ptr<LocationService> createPlatformLocationService();

} // namespace korvane
