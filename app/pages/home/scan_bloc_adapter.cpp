#include "app/pages/home/scan_bloc_adapter.h"

namespace korvane {

ScanBlocAdapter::ScanBlocAdapter(std::shared_ptr<ScanBloc> bloc, ScanRefreshTimings timings, QObject* parent)
    : QObject(parent)
    , m_bloc(std::move(bloc))
    , m_timings(timings)
    , m_states(m_bloc->listen([this](const ScanState& state) {
        if (m_refreshing && (std::holds_alternative<ScanDevicesUpdated>(state) || std::holds_alternative<ScanError>(state))) {
            setRefreshing(false);
        }
        Q_EMIT stateChanged();
    }))
{
    m_refreshLimit.setSingleShot(true);
    connect(&m_refreshLimit, &QTimer::timeout, this, [this] { setRefreshing(false); });
}

QString ScanBlocAdapter::state() const
{
    return std::visit(
        [](const auto& state) -> QString {
            using T = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<T, ScanStopped>) {
                return QStringLiteral("ScanStopped");
            } else if constexpr (std::is_same_v<T, ScanLoading>) {
                return QStringLiteral("ScanLoading");
            } else if constexpr (std::is_same_v<T, ScanDevicesUpdated>) {
                return QStringLiteral("ScanDevicesUpdated");
            } else {
                return QStringLiteral("ScanError");
            }
        },
        m_bloc->state());
}

int ScanBlocAdapter::deviceCount() const
{
    const auto* updated = std::get_if<ScanDevicesUpdated>(&m_bloc->state());
    return updated ? int(updated->devices.size()) : 0;
}

QList<Device> ScanBlocAdapter::devices() const
{
    const auto* updated = std::get_if<ScanDevicesUpdated>(&m_bloc->state());
    return updated ? updated->devices : QList<Device>();
}

void ScanBlocAdapter::pullToRefresh()
{
    // waiting first: the refresh may publish its states at once
    setRefreshing(true);
    m_refreshLimit.start(m_timings.refreshWait);
    m_bloc->add(ScanRefresh{});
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
    m_refreshLimit.stop();
    m_states.cancel();
    m_bloc->close();
}

} // namespace korvane
