#pragma once

#include "base/async/clock.h"
#include "platform/ble/ble_central.h"

#include <QHash>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace korvane {

class QtDiscovery;

struct QtLinksTiming {
    // how long a disconnect and a details discovery may take
    std::chrono::milliseconds disconnectLimit{5000};
    std::chrono::milliseconds serviceDetailsLimit{10'000};
    // limit of the D-Bus question for the link's MTU (Linux)
    std::chrono::milliseconds mtuQueryLimit{1000};
};

// The links to peripherals: one QLowEnergyController per address, made from what discovery heard
// of it, and the GATT operations over it (docs/radio.md, "Qt Bluetooth back end").
class QtLinks : public QObject {
    Q_OBJECT
public:
    QtLinks(
        const QtDiscovery& discovery, std::shared_ptr<Clock> clock, QtLinksTiming timing, QObject* parent = nullptr);
    ~QtLinks() override;

    QCoro::Task<> connect(const QString& remoteId, BleCentral::Millis timeout);
    QCoro::Task<> disconnect(const QString& remoteId);
    BleConnectionState connectionState(const QString& remoteId) const;
    QCoro::Task<QList<BleService>> discoverServices(const QString& remoteId, BleCentral::Millis timeout);
    QList<BleService> services(const QString& remoteId) const;
    QCoro::Task<QByteArray> read(
        const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, BleCentral::Millis timeout);
    QCoro::Task<> write(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
        const QByteArray& value, bool withResponse, BleCentral::Millis timeout);
    QCoro::Task<> setSubscription(
        const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, BleSubscription mode);
    int mtu(const QString& remoteId) const;
    // the link's current MTU, asked again of the stack
    QCoro::Task<int> currentMtu(const QString& remoteId);

Q_SIGNALS:
    void connectionStateChanged(const QString& remoteId, korvane::BleConnectionState state);
    void valueReceived(const QString& remoteId, const korvane::BleUuid& service, const korvane::BleUuid& characteristic,
        const QByteArray& value);
    void mtuChanged(const QString& remoteId, int mtu);

private:
    struct Link {
        QPointer<QLowEnergyController> controller;
        QHash<BleUuid, QPointer<QLowEnergyService>> services;
        QList<BleService> discovered;
        int mtu = 23;
    };

    QLowEnergyController* controllerFor(const QString& remoteId);
    QLowEnergyController* connectedController(const QString& operation, const QString& remoteId) const;
    QLowEnergyService* serviceFor(const QString& operation, const QString& remoteId, const BleUuid& service) const;
    BleError error(const QString& operation, int code, const QString& text) const;
    QCoro::Task<> refreshMtu(QString remoteId);

    const QtDiscovery& m_discovery;
    std::shared_ptr<Clock> m_clock;
    QtLinksTiming m_timing;
    QHash<QString, BleConnectionState> m_states;
    QHash<QString, Link> m_links;
};

} // namespace korvane
