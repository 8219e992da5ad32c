#pragma once

#include "base/bloc/bloc.h"
#include "app/features/connect/domain/i_connect_repository.h"

#include <QString>

#include <memory>
#include <variant>

namespace korvane {

// Connect to this device.
struct ConnectRequest {
    DeviceKey key;
};
// Disconnect from this device (only interrupts a connect that is still running).
struct Disconnect {
    DeviceKey key;
};
using ConnectEvent = std::variant<ConnectRequest, Disconnect>;

// initial; also after a disconnect
struct ConnectStandBy {};
// a connect is running
struct Connection {};
// the link is up
struct ConnectSuccessful {};
// the connect failed
struct ConnectError {
    QString message;
    bool operator==(const ConnectError&) const = default;
};
using ConnectState = std::variant<ConnectStandBy, Connection, ConnectSuccessful, ConnectError>;

// The state's type name ("ConnectStandBy", …).
QString stateName(const ConnectState& state);

// The link of the connect page: one page, one device, one connect request. Both events are
// handled as they arrive, each on its own.
class ConnectBloc : public Bloc<ConnectEvent, ConnectState> {
public:
    explicit ConnectBloc(std::shared_ptr<IConnectRepository> repository);

private:
    QCoro::Task<> onConnectRequest(DeviceKey key);
    QCoro::Task<> onDisconnect(DeviceKey key);

    std::shared_ptr<IConnectRepository> m_repository;
};

} // namespace korvane
