#pragma once

#include "base/async/clock.h"
#include "base/async/subscription.h"
#include "base/bloc/bloc.h"
#include "app/features/device/domain/repository/i_scan_repository.h"
#include "app/features/device/presentation/scan/display_order.h"

#include <QHash>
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
// The list is out of sight (another page lies over it): the lists that come are not taken, so the
// list shown and everything kept of it hold still. The scan itself goes on.
struct ScanPause {};
// The list is in sight again: lists are taken again.
struct ScanResume {};

using ScanEvent = std::variant<ScanRequest, ScanStop, ScanRefresh, ScanResultsReceived, ScanStreamError, ScanResumed,
    ScanPause, ScanResume>;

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
    // After a pause, how long a device of the list shown stays while the lists lack it: the radio
    // (held by a device's link meanwhile) may not have heard it for longer than the scanner keeps
    // a device, and the scanner's age limit again, counted from the resume, lets it be heard.
    std::chrono::microseconds keptAfterPause{std::chrono::seconds(90)};
};

// Device discovery for the screens: starts and restarts scanning, keeps the devices that have a
// hardware definition with a name (never the phantom host) and keeps their order still.
// Paused (ScanPause), it takes no list; resumed (ScanResume), the devices of the list shown stay
// in their places with their last readings until the lists hold them again, for at most
// ScanBlocTimings::keptAfterPause.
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
    QCoro::Task<> onScanPause(ScanPause event);
    QCoro::Task<> onScanResume(ScanResume event);
    // the list to arrange: `shown` and the devices kept after a pause that it lacks
    QList<Device> withKeptDevices(QList<Device> shown);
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
    bool m_paused = false;
    // the devices shown when the list was resumed that no list has held since, by key, and until
    // when they stay
    QHash<QString, Device> m_kept;
    std::int64_t m_keptUntilMicros = 0;
};

} // namespace korvane
