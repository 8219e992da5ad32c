#pragma once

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

// The ScanBloc as views see it: the state's type name, the number of devices of the current list,
// `refreshing` while a pull-to-refresh waits, and one invokable per event. The device list itself
// reaches views through DeviceListModel.
class ScanBlocAdapter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read AppBlocs.scanBloc")
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
public:
    explicit ScanBlocAdapter(std::shared_ptr<ScanBloc> bloc, ScanRefreshTimings timings = {}, QObject* parent = nullptr);

    QString state() const;
    int deviceCount() const;
    bool refreshing() const { return m_refreshing; }
    // the devices of the current ScanDevicesUpdated state; empty in every other state
    QList<Device> devices() const;
    const std::shared_ptr<ScanBloc>& bloc() const { return m_bloc; }
    void setTimings(ScanRefreshTimings timings) { m_timings = timings; }

    Q_INVOKABLE void request() { m_bloc->add(ScanRequest{}); }
    Q_INVOKABLE void stop() { m_bloc->add(ScanStop{}); }
    Q_INVOKABLE void refresh() { m_bloc->add(ScanRefresh{}); }
    // Pull-to-refresh: ScanRefresh, then `refreshing` until the next device list or scan error,
    // or until the wait's limit passes (silently).
    Q_INVOKABLE void pullToRefresh();
    // Called by the application root at the end of the run.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void stateChanged();
    void refreshingChanged();

private:
    void setRefreshing(bool refreshing);

    std::shared_ptr<ScanBloc> m_bloc;
    ScanRefreshTimings m_timings;
    Subscription m_states;
    QTimer m_refreshLimit;
    bool m_refreshing = false;
};

} // namespace korvane
