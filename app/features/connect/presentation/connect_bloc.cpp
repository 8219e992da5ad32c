/*
 * Turns connect and disconnect events into repository calls and their outcome into states. A
 * connect goes through Connection and ends in ConnectSuccessful or ConnectError, with the
 * exception's text as the message. A disconnect ends in ConnectStandBy.
 */
#include "app/features/connect/presentation/connect_bloc.h"

#include "base/errors/failure.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConnectBloc, "korvane.connect.bloc")

namespace korvane {

QString stateName(const ConnectState& state)
{
    // Indexed by the variant's position, so the order here has to match the alternatives of
    // ConnectState: index 3 is ConnectError. A new state needs its name in the same place.
    static const char* const names[] = {"ConnectStandBy", "Connection", "ConnectSuccessful", "ConnectError"};
    return QString::fromLatin1(names[state.index()]);
}

ConnectBloc::ConnectBloc(std::shared_ptr<IConnectRepository> repository)
    : Bloc(ConnectStandBy{})
    , m_repository(std::move(repository))
{
    on<ConnectRequest>([this](ConnectRequest event) { return onConnectRequest(std::move(event.key)); });
    on<Disconnect>([this](Disconnect event) { return onDisconnect(std::move(event.key)); });
}

QCoro::Task<> ConnectBloc::onConnectRequest(DeviceKey key)
{
    emit(Connection{});
    QString message;
    try {
        co_await m_repository->connect(key);
        emit(ConnectSuccessful{});
        co_return;
    } catch (const Failure& failure) {
        qCDebug(lcConnectBloc).noquote() << failure.className() + QStringLiteral(": ") + failure.message();
        message = failure.message();
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
        qCDebug(lcConnectBloc).noquote() << message;
    }
    emit(ConnectError{message});
}

QCoro::Task<> ConnectBloc::onDisconnect(DeviceKey key)
{
    try {
        co_await m_repository->disconnect(key);
    } catch (const Failure& failure) {
        qCDebug(lcConnectBloc).noquote() << failure.className() + QStringLiteral(": ") + failure.message();
    } catch (const std::exception& error) {
        qCDebug(lcConnectBloc).noquote() << QString::fromUtf8(error.what());
    }
    // Reached after a failed disconnect too: the error is only logged and the state still returns
    // to standby.
    emit(ConnectStandBy{});
}

} // namespace korvane
