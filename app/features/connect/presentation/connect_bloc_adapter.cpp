/*
 * Carries one page's connect from the device key to the values the view reads. The key is set
 * first; makeBloc then takes the repository, started sends the request, and onState copies the
 * device data on success. The getters answer from the current state and those copies. The
 * destructor closes the bloc before it asks for the disconnect.
 */
#include "app/features/connect/presentation/connect_bloc_adapter.h"

#include "app/di/service_locator.h"
#include "app/features/connect/presentation/device_info.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcConnectBloc)

namespace korvane {

namespace {

    // Runs to its end on its own; the page that started it may be gone by then. While a connect
    // still runs this only interrupts it.
    QCoro::Task<> releaseLink(std::shared_ptr<IConnectRepository> repository, DeviceKey key)
    {
        // The coroutine owns copies of the repository pointer and the key, so it can finish after
        // the adapter is destroyed. Nobody awaits it, which makes this the last place to log an
        // error.
        try {
            co_await repository->disconnect(key);
        } catch (const std::exception& error) {
            qCDebug(lcConnectBloc).noquote() << QString::fromUtf8(error.what());
        }
    }

} // namespace

ConnectBlocAdapter::ConnectBlocAdapter(QObject* parent)
    : PageBlocAdapter(parent)
{
}

ConnectBlocAdapter::~ConnectBlocAdapter()
{
    // no more states; a running connect ends on its own once interrupted below
    close();
    // Null unless makeBloc has taken the repository; without one there is nothing to disconnect
    // through.
    if (m_repository) {
        releaseLink(m_repository, m_key);
    }
}

void ConnectBlocAdapter::setDeviceKey(const QString& key)
{
    // The connect request and the later disconnect both use m_key; changing it in between would
    // release another device than the one connected.
    if (bloc()) {
        qWarning("ConnectBlocAdapter: the device of a connect page cannot change");
        return;
    }
    if (m_key.str != key) {
        m_key.str = key;
        Q_EMIT deviceKeyChanged();
    }
}

std::shared_ptr<ConnectBloc> ConnectBlocAdapter::makeBloc()
{
    if (!sl().isRegistered<IConnectRepository>()) {
        throw BlocUnavailable("No connect repository is registered");
    }
    m_repository = sl().get<IConnectRepository>();
    return std::make_shared<ConnectBloc>(m_repository);
}

void ConnectBlocAdapter::started() { bloc()->add(ConnectRequest{m_key}); }

void ConnectBlocAdapter::onState(const ConnectState& state)
{
    if (std::holds_alternative<ConnectSuccessful>(state)) {
        // the device as the device list knows it now; its kind picks the settings page
        m_device.reset();
        // Emptied before the lookup, so without a scan repository a success shows no device and an
        // empty list rather than those of an earlier success.
        m_lastDevices.clear();
        if (sl().isRegistered<IScanRepository>()) {
            auto devices = sl().get<IScanRepository>();
            m_device = devices->findDevice(m_key);
            for (const Device& device : devices->lastDevices()) {
                m_lastDevices.append(deviceValue(device));
            }
        }
    }
}

ConnectBlocAdapter::View ConnectBlocAdapter::view() const
{
    return std::visit(
        [this](const auto& state) {
            using S = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<S, ConnectSuccessful>) {
                // An empty kind, from a device not found, matches neither name and gives
                // NoSettings.
                const QString kind = deviceKind();
                if (kind == QLatin1String("sensor")) {
                    return SensorSettings;
                }
                return kind == QLatin1String("host") ? HostSettings : NoSettings;
            } else if constexpr (std::is_same_v<S, ConnectError>) {
                return Failed;
            } else {
                return Connecting;
            }
        },
        current());
}

QString ConnectBlocAdapter::message() const
{
    const auto* error = std::get_if<ConnectError>(&current());
    return error ? error->message : QString();
}

QVariant ConnectBlocAdapter::device() const { return m_device ? deviceValue(*m_device) : QVariant(); }

QString ConnectBlocAdapter::deviceKind() const { return m_device ? m_device->kindTag() : QString(); }

void ConnectBlocAdapter::disconnect()
{
    if (bloc()) {
        bloc()->add(Disconnect{m_key});
    }
}

} // namespace korvane
