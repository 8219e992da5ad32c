#include "app/features/connect/presentation/connect_bloc_adapter.h"

#include "app/di/service_locator.h"
#include "app/features/connect/presentation/device_info.h"

#include <QFile>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcConnectBloc)

namespace korvane {

namespace {

// Runs to its end on its own; the page that started it may be gone by then. While a connect
// still runs this only interrupts it.
QCoro::Task<> releaseLink(std::shared_ptr<IConnectRepository> repository, DeviceKey key)
{
    try {
        co_await repository->disconnect(key);
    } catch (const std::exception& error) {
        qCDebug(lcConnectBloc).noquote() << QString::fromUtf8(error.what());
    }
}

} // namespace

ConnectBlocAdapter::ConnectBlocAdapter(QObject* parent) : QObject(parent) {}

ConnectBlocAdapter::~ConnectBlocAdapter()
{
    m_states.cancel();
    if (m_bloc) {
        // no more states; a running connect ends on its own once interrupted below
        m_bloc->close();
    }
    if (m_repository) {
        releaseLink(m_repository, m_key);
    }
}

void ConnectBlocAdapter::setDeviceKey(const QString& key)
{
    if (m_bloc) {
        qWarning("ConnectBlocAdapter: the device of a connect page cannot change");
        return;
    }
    if (m_key.str != key) {
        m_key.str = key;
        Q_EMIT deviceKeyChanged();
    }
}

void ConnectBlocAdapter::componentComplete()
{
    if (!sl().isRegistered<IConnectRepository>()) {
        qWarning("ConnectBlocAdapter: no connect repository is registered");
        onState(ConnectError{QStringLiteral("No connect repository is registered")});
        return;
    }
    m_repository = sl().get<IConnectRepository>();
    m_bloc = std::make_shared<ConnectBloc>(m_repository);
    m_states = m_bloc->listen([this](const ConnectState& state) { onState(state); });
    m_bloc->add(ConnectRequest{m_key});
}

void ConnectBlocAdapter::onState(const ConnectState& state)
{
    if (std::holds_alternative<ConnectSuccessful>(state)) {
        // the device as the device list knows it now; its kind picks the settings page
        m_device.reset();
        m_lastDevices.clear();
        if (sl().isRegistered<IScanRepository>()) {
            auto devices = sl().get<IScanRepository>();
            m_device = devices->findDevice(m_key);
            for (const Device& device : devices->lastDevices()) {
                m_lastDevices.append(deviceValue(device));
            }
        }
    }
    if (!m_bloc) {
        m_failure = std::get<ConnectError>(state).message;
    }
    Q_EMIT stateChanged();
}

QString ConnectBlocAdapter::state() const
{
    if (!m_bloc) {
        return m_failure.isNull() ? stateName(ConnectStandBy{}) : stateName(ConnectError{});
    }
    return stateName(m_bloc->state());
}

QString ConnectBlocAdapter::message() const
{
    if (!m_bloc) {
        return m_failure;
    }
    const auto* error = std::get_if<ConnectError>(&m_bloc->state());
    return error ? error->message : QString();
}

QVariant ConnectBlocAdapter::device() const
{
    return m_device ? deviceValue(*m_device) : QVariant();
}

QString ConnectBlocAdapter::deviceKind() const
{
    return m_device ? m_device->kindTag() : QString();
}

bool ConnectBlocAdapter::pageExists(const QUrl& page)
{
    if (page.scheme() == QLatin1String("qrc")) {
        return QFile::exists(QLatin1Char(':') + page.path());
    }
    return page.isLocalFile() && QFile::exists(page.toLocalFile());
}

void ConnectBlocAdapter::disconnect()
{
    if (m_bloc) {
        m_bloc->add(Disconnect{m_key});
    }
}

} // namespace korvane
