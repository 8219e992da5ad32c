#pragma once

#include "app/common/bloc/bloc_adapter.h"
#include "app/features/device/domain/history/device_history.h"
#include "app/features/device/presentation/scan/scan_bloc.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace korvane {

struct ScanRefreshTimings {
    // longest wait of a pull-to-refresh for the scan's next list or error
    std::chrono::milliseconds refreshWait{std::chrono::seconds(8)};
};

// The ScanBloc as views see it: the number of devices of the current list, whether the scan
// failed, `refreshing` while a pull-to-refresh waits, and one invokable per event. The device list
// itself reaches views through DeviceListModel. Each list is also recorded in the device history
// given with setHistory() (the expanded cards' charts read it).
class ScanBlocAdapter : public BlocAdapter<ScanBloc> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read AppBlocs.scanBloc")
    // the devices of the current list (ScanDevicesUpdated); zero in every other state
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY stateChanged)
    // the scan failed (ScanError)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // why it failed (ScanError), as the radio said it; empty in every other state
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
public:
    explicit ScanBlocAdapter(
        std::shared_ptr<ScanBloc> bloc, ScanRefreshTimings timings = {}, QObject* parent = nullptr);

    int deviceCount() const;
    bool failed() const { return std::holds_alternative<ScanError>(current()); }
    QString errorText() const
    {
        const auto* error = std::get_if<ScanError>(&current());
        return error ? error->reason : QString();
    }
    bool refreshing() const { return m_refreshing; }
    // the devices of the current ScanDevicesUpdated state; empty in every other state
    QList<Device> devices() const;
    void setTimings(ScanRefreshTimings timings) { m_timings = timings; }
    void setHistory(std::shared_ptr<DeviceHistory> history) { m_history = std::move(history); }

    Q_INVOKABLE void request() { bloc()->add(ScanRequest{}); }
    Q_INVOKABLE void stop() { bloc()->add(ScanStop{}); }
    Q_INVOKABLE void refresh() { bloc()->add(ScanRefresh{}); }
    // the list is out of sight, and in sight again (ScanPause, ScanResume)
    Q_INVOKABLE void pause() { bloc()->add(ScanPause{}); }
    Q_INVOKABLE void resume() { bloc()->add(ScanResume{}); }
    // Pull-to-refresh: ScanRefresh, then `refreshing` until the next device list or scan error,
    // or until the wait's limit passes (silently).
    Q_INVOKABLE void pullToRefresh();
    void close() override;

Q_SIGNALS:
    void refreshingChanged();

private:
    void onState(const ScanState& state) override;
    void setRefreshing(bool refreshing);

    ScanRefreshTimings m_timings;
    std::shared_ptr<DeviceHistory> m_history;
    QTimer m_refreshLimit;
    bool m_refreshing = false;
};

} // namespace korvane
