/*
 * Drives scanning as a state machine: each event has a coroutine handler that works on the
 * repository and emits the next state. subscribeToScan() feeds the stream's signals back in as
 * events, so lists, failures and resumptions pass through handlers like the screens' own requests.
 * A list is filtered, joined with the devices kept after a pause, put in display order and then
 * emitted. m_generation rises with each refresh, which lets handlers drop lists from an earlier
 * subscription; m_failed and m_paused hold lists back as well.
 */
#include "app/features/device/presentation/scan/scan_bloc.h"

#include <QtDebug>

namespace korvane {

QString stateName(const ScanState& state)
{
    // Indexed by the variant's index, so the names must stand in the same order as the
    // alternatives of ScanState.
    static const char* const names[] = {"ScanStopped", "ScanLoading", "ScanDevicesUpdated", "ScanError"};
    return QString::fromLatin1(names[state.index()]);
}

ScanBloc::ScanBloc(std::shared_ptr<IScanRepository> repository, std::shared_ptr<Clock> clock, ScanBlocTimings timings)
    : Bloc(ScanStopped{})
    , m_repository(std::move(repository))
    , m_clock(std::move(clock))
    , m_timings(timings)
{
    m_restartTimer.setSingleShot(true);
    // The delayed start comes back as an ordinary ScanRequest and passes the interval check again.
    QObject::connect(&m_restartTimer, &QTimer::timeout, &m_restartTimer, [this] { add(ScanRequest{}); });
    on<ScanRequest>([this](ScanRequest event) { return onScanRequest(event); });
    on<ScanStop>([this](ScanStop event) { return onScanStop(event); });
    on<ScanRefresh>([this](ScanRefresh event) { return onScanRefresh(event); });
    on<ScanResultsReceived>([this](ScanResultsReceived event) { return onScanResultsReceived(std::move(event)); });
    on<ScanStreamError>([this](ScanStreamError event) { return onScanStreamError(std::move(event)); });
    on<ScanResumed>([this](ScanResumed event) { return onScanResumed(event); });
    on<ScanPause>([this](ScanPause event) { return onScanPause(event); });
    on<ScanResume>([this](ScanResume event) { return onScanResume(event); });
}

QCoro::Task<> ScanBloc::close()
{
    m_restartTimer.stop();
    m_subscription.cancel();
    m_stream.reset();
    co_await Bloc::close();
}

QCoro::Task<> ScanBloc::onScanRequest(ScanRequest)
{
    const std::int64_t now = m_clock->nowMicros();
    const std::int64_t interval = m_timings.minimumRestartInterval.count();
    // A request that comes too early is postponed, not dropped: 2 s after a start, with a 5 s
    // interval, the timer is set to 3000 ms. Further early requests set the same timer again, so
    // together they lead to one start.
    if (m_lastStartMicros && now - *m_lastStartMicros < interval) {
        const std::int64_t remainingMicros = interval - (now - *m_lastStartMicros);
        m_restartTimer.stop();
        // Rounded up to whole milliseconds: 1 microsecond left gives (1 + 999) / 1000 = 1.
        // Rounding down could fire the timer before the interval is over.
        m_restartTimer.start(std::chrono::milliseconds((remainingMicros + 999) / 1000));
        co_return;
    }
    // Taken before the start is awaited, so a start that fails counts towards the interval too.
    m_lastStartMicros = now;
    m_failed = false;
    emit(ScanLoading{});
    co_await subscribeToScan();
}

QCoro::Task<> ScanBloc::onScanStop(ScanStop)
{
    // Cut off before the wait, so the stream's signals add no more events while the repository
    // stops.
    m_subscription.cancel();
    m_stream.reset();
    m_kept.clear();
    co_await m_repository->stopScan();
    emit(ScanStopped{});
}

QCoro::Task<> ScanBloc::onScanRefresh(ScanRefresh)
{
    m_restartTimer.stop();
    // A refresh does not wait for the restart interval, but it sets a new start time below, so a
    // ScanRequest soon after it does.
    m_lastStartMicros.reset();
    m_displayOrder.clear();
    m_kept.clear();
    // Raised before the first co_await, so lists of the old subscription that are already on their
    // way no longer match when they are handled.
    ++m_generation;
    m_subscription.cancel();
    m_stream.reset();
    co_await m_repository->stopScan();
    m_repository->clearCache();
    m_failed = false;
    emit(ScanLoading{});
    m_lastStartMicros = m_clock->nowMicros();
    co_await subscribeToScan();
}

QCoro::Task<> ScanBloc::subscribeToScan()
{
    m_subscription.cancel();
    m_stream.reset();
    // Copied before the wait, because a refresh may raise m_generation while startScan() is
    // pending.
    const int generation = m_generation;
    std::shared_ptr<DeviceListStream> stream;
    try {
        stream = co_await m_repository->startScan();
    } catch (const std::exception& error) {
        const QString reason = QString::fromUtf8(error.what());
        qWarning().noquote() << reason;
        // A failed start takes the same way as a failure of the running stream, through
        // onScanStreamError().
        add(ScanStreamError{reason});
        co_return;
    }
    // A refresh that overtook this start owns the current subscription; this late stream's
    // lists would be dropped anyway, so it is not listened to.
    if (isClosed() || generation != m_generation || !stream) {
        co_return;
    }
    m_stream = stream;
    const auto devicesChanged = QObject::connect(stream.get(), &DeviceListStream::devicesChanged, stream.get(),
        [this, generation](const QList<Device>& devices) {
            add(ScanResultsReceived{devices, generation});
        });
    const auto failed
        = QObject::connect(stream.get(), &DeviceListStream::failed, stream.get(), [this](const QString& error) {
              qWarning().noquote() << error;
              add(ScanStreamError{error});
          });
    const auto resumed = QObject::connect(
        stream.get(), &DeviceListStream::resumed, stream.get(), [this, generation] { add(ScanResumed{generation}); });
    // The connections have the stream as their context and capture this object, so they must be
    // cut explicitly: the stream may live on through other owners.
    m_subscription = Subscription(std::function<void()>([devicesChanged, failed, resumed] {
        QObject::disconnect(devicesChanged);
        QObject::disconnect(failed);
        QObject::disconnect(resumed);
    }));
}

QCoro::Task<> ScanBloc::onScanStreamError(ScanStreamError event)
{
    // the lists that still come (devices heard before, until they age out) are not live: the
    // error stays until the radio scans again
    m_failed = true;
    emit(ScanError{event.reason});
    co_return;
}

QCoro::Task<> ScanBloc::onScanResumed(ScanResumed event)
{
    // Without a failure before it, a resumption must not replace a list on screen with the loading
    // state.
    if (event.generation != m_generation || !m_failed) {
        co_return;
    }
    // the list comes back with the radio's next results
    m_failed = false;
    emit(ScanLoading{});
}

QCoro::Task<> ScanBloc::onScanPause(ScanPause)
{
    m_paused = true;
    co_return;
}

QCoro::Task<> ScanBloc::onScanResume(ScanResume)
{
    // A resume without a pause must not start the keeping time anew.
    if (!m_paused) {
        co_return;
    }
    m_paused = false;
    m_kept.clear();
    // In any other state no list is on screen, so there is nothing to keep.
    if (const auto* updated = std::get_if<ScanDevicesUpdated>(&state())) {
        for (const Device& device : updated->devices) {
            m_kept.insert(device.key().str, device);
        }
        m_keptUntilMicros = m_clock->nowMicros() + m_timings.keptAfterPause.count();
    }
    co_return;
}

QList<Device> ScanBloc::withKeptDevices(QList<Device> shown)
{
    if (m_kept.isEmpty()) {
        return shown;
    }
    // Looked at when a list arrives; no timer runs for it.
    if (m_clock->nowMicros() > m_keptUntilMicros) {
        m_kept.clear(); // not heard again in time: gone, as the scanner would have let them go
        return shown;
    }
    for (const Device& device : shown) {
        m_kept.remove(device.key().str); // heard again: the lists carry it from now on
    }
    // in the display order they keep their places, wherever they stand here
    for (const Device& device : std::as_const(m_kept)) {
        shown.append(device);
    }
    return shown;
}

QCoro::Task<> ScanBloc::onScanResultsReceived(ScanResultsReceived event)
{
    if (event.generation != m_generation || m_failed || m_paused) {
        co_return;
    }
    QList<Device> shown;
    shown.reserve(event.devices.size());
    for (const Device& device : event.devices) {
        if (device.metrics().deviceName && !isPhantomHostDevice(device.key().str)) {
            shown.append(device);
        }
    }
    // The kept devices must be added before the sorting: the display order remembers only the
    // devices it was last given, so one left out even once would lose its place.
    QList<Device> ordered = sortDevices(withKeptDevices(std::move(shown)));
    // An empty result leaves a list already shown as it is; from any other state it leads to
    // loading.
    if (!ordered.isEmpty()) {
        emit(ScanDevicesUpdated{std::move(ordered)});
    } else if (!is<ScanDevicesUpdated>()) {
        emit(ScanLoading{});
    }
    co_return;
}

QList<Device> ScanBloc::sortDevices(const QList<Device>& devices) { return m_displayOrder.arrange(devices); }

} // namespace korvane
