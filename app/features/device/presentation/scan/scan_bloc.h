#pragma once

#include "base/async/clock.h"
#include "base/async/subscription.h"
#include "base/bloc/bloc.h"
#include "app/features/device/domain/repository/i_scan_repository.h"
#include "app/features/device/presentation/scan/display_order.h"

#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace korvane {

// start scanning, at most once per restart interval
struct ScanRequest {};
// stop scanning
struct ScanStop {};
// forget everything and scan afresh
struct ScanRefresh {};
// a device list from the subscription of `generation` (sent by the state machine itself)
struct ScanResultsReceived {
    QList<Device> devices;
    int generation = 0;
};
// the device stream failed, or the radio's scan did (sent by the state machine itself)
struct ScanStreamError {
    QString reason;
};
// the radio scans again after a failure (sent by the state machine itself)
struct ScanResumed {
    int generation = 0;
};

using ScanEvent = std::variant<ScanRequest, ScanStop, ScanRefresh, ScanResultsReceived, ScanStreamError, ScanResumed>;

struct ScanStopped {};
struct ScanLoading {};
// the current list in display order, never empty
struct ScanDevicesUpdated {
    QList<Device> devices;
};
// The scan failed; `reason` is what the radio or the stream said. The radio tries again by
// itself: the state machine goes back to loading when it scans again.
struct ScanError {
    QString reason;
};

using ScanState = std::variant<ScanStopped, ScanLoading, ScanDevicesUpdated, ScanError>;

// the state's type name, for logs and tests
QString stateName(const ScanState& state);

struct ScanBlocTimings {
    // spacing of scan starts through ScanRequest
    std::chrono::microseconds minimumRestartInterval{std::chrono::seconds(5)};
};

// Device discovery for the screens: starts and restarts scanning, keeps the devices that have a
// hardware definition with a name (never the phantom host) and keeps their order still.
class ScanBloc final : public Bloc<ScanEvent, ScanState> {
public:
    explicit ScanBloc(std::shared_ptr<IScanRepository> repository, std::shared_ptr<Clock> clock = systemClock(),
        ScanBlocTimings timings = {});

    // Cancels the restart timer and the subscription and closes the state machine; scanning
    // itself goes on.
    QCoro::Task<> close();

private:
    QCoro::Task<> onScanRequest(ScanRequest event);
    QCoro::Task<> onScanStop(ScanStop event);
    QCoro::Task<> onScanRefresh(ScanRefresh event);
    QCoro::Task<> onScanResultsReceived(ScanResultsReceived event);
    QCoro::Task<> onScanStreamError(ScanStreamError event);
    QCoro::Task<> onScanResumed(ScanResumed event);
    QCoro::Task<> subscribeToScan();
    QList<Device> sortDevices(const QList<Device>& devices);

    std::shared_ptr<IScanRepository> m_repository;
    std::shared_ptr<Clock> m_clock;
    ScanBlocTimings m_timings;
    std::optional<std::int64_t> m_lastStartMicros;
    QTimer m_restartTimer;
    std::shared_ptr<DeviceListStream> m_stream;
    Subscription m_subscription;
    int m_generation = 0;
    // the radio's scan failed and has not resumed yet
    bool m_failed = false;
    DisplayOrder m_displayOrder;
};

} // namespace korvane
