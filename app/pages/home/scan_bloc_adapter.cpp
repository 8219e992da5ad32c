/*
 * Follows the scan's states for the views, records device lists in the history when one is set,
 * and keeps the `refreshing` flag. pullToRefresh() raises the flag; a device list, an error or the
 * timer, whichever comes first, lowers it through setRefreshing().
 */
#include "app/pages/home/scan_bloc_adapter.h"

namespace korvane {

ScanBlocAdapter::ScanBlocAdapter(std::shared_ptr<ScanBloc> bloc, ScanRefreshTimings timings, QObject* parent)
    : BlocAdapter(std::move(bloc), parent)
    , m_timings(timings)
{
    m_refreshLimit.setSingleShot(true);
    connect(&m_refreshLimit, &QTimer::timeout, this, [this] { setRefreshing(false); });
}

void ScanBlocAdapter::onState(const ScanState& state)
{
    if (const auto* updated = std::get_if<ScanDevicesUpdated>(&state); updated && m_history) {
        m_history->record(updated->devices);
    }
    // Other states do not end the wait, since they bring neither a list nor an error.
    if (m_refreshing
        && (std::holds_alternative<ScanDevicesUpdated>(state) || std::holds_alternative<ScanError>(state))) {
        setRefreshing(false);
    }
}

int ScanBlocAdapter::deviceCount() const
{
    const auto* updated = std::get_if<ScanDevicesUpdated>(&current());
    return updated ? int(updated->devices.size()) : 0;
}

QList<Device> ScanBlocAdapter::devices() const
{
    const auto* updated = std::get_if<ScanDevicesUpdated>(&current());
    return updated ? updated->devices : QList<Device>();
}

void ScanBlocAdapter::pullToRefresh()
{
    // waiting first: the refresh may publish its states at once
    setRefreshing(true);
    // A second pull during the wait restarts the timer and so gets the full time again.
    m_refreshLimit.start(m_timings.refreshWait);
    bloc()->add(ScanRefresh{});
}

void ScanBlocAdapter::setRefreshing(bool refreshing)
{
    if (!refreshing) {
        m_refreshLimit.stop();
    }
    if (m_refreshing == refreshing) {
        return;
    }
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

void ScanBlocAdapter::close()
{
    // Stopped first, so the time limit cannot fire after closing. The flag keeps its value.
    m_refreshLimit.stop();
    BlocAdapter::close();
}

} // namespace korvane
