#include "app/features/sensor_device_data_bus/presentation/interval_data_bus_bloc_adapter.h"

#include "app/di/service_locator.h"
#include "app/features/device/data/scanner/device_scanner.h"
#include "app/features/sensor_device_data_bus/data/interval_data_bus_repository.h"

#include <QQmlEngine>

#include <limits>

namespace korvane {

namespace {

template <typename Timing>
Timing timingFromSl()
{
    return sl().isRegistered<Timing>() ? *sl().get<Timing>() : Timing{};
}

} // namespace

IntervalDataBusBlocAdapter::IntervalDataBusBlocAdapter(QObject* parent) : QObject(parent) {}

IntervalDataBusBlocAdapter::~IntervalDataBusBlocAdapter()
{
    m_states.cancel();
    if (m_bloc) {
        // a read or write still running ends on its own; its state is dropped
        m_bloc->close();
    }
}

void IntervalDataBusBlocAdapter::setDeviceKey(const QString& key)
{
    if (m_bloc) {
        qWarning("IntervalDataBusBlocAdapter: the device of a settings page cannot change");
        return;
    }
    if (m_key != key) {
        m_key = key;
        Q_EMIT deviceKeyChanged();
    }
}

void IntervalDataBusBlocAdapter::componentComplete()
{
    if (!sl().isRegistered<BleCentral>() || !sl().isRegistered<DeviceScanner>()) {
        m_failure = QStringLiteral("No radio is registered");
        qWarning("IntervalDataBusBlocAdapter: %s", qPrintable(m_failure));
        Q_EMIT stateChanged();
        return;
    }
    auto repository = std::make_shared<IntervalDataBusRepository>(DeviceKey{m_key}, sl().get<BleCentral>(),
                                                                  sl().get<DeviceScanner>(),
                                                                  timingFromSl<IntervalDataBusTiming>());
    m_bloc = std::make_shared<IntervalDataBusBloc>(std::move(repository), timingFromSl<IntervalDataBusBlocTiming>());
    m_states = m_bloc->listen([this](const IntervalDataBusState&) { Q_EMIT stateChanged(); });
}

QString IntervalDataBusBlocAdapter::state() const
{
    if (!m_bloc) {
        return m_failure.isEmpty() ? stateName(IntervalDataBusInitialState{}) : stateName(IntervalDataBusError{});
    }
    return stateName(m_bloc->state());
}

int IntervalDataBusBlocAdapter::interval() const
{
    const auto* loaded = m_bloc ? std::get_if<IntervalDataBusLoaded>(&m_bloc->state()) : nullptr;
    return loaded ? loaded->interval : 0;
}

QString IntervalDataBusBlocAdapter::message() const
{
    if (!m_bloc) {
        return m_failure;
    }
    const auto* error = std::get_if<IntervalDataBusError>(&m_bloc->state());
    return error ? error->message : QString();
}

void IntervalDataBusBlocAdapter::read()
{
    if (m_bloc) {
        m_bloc->add(ReadIntervalEvent{});
    }
}

void IntervalDataBusBlocAdapter::write(double interval)
{
    if (!m_bloc) {
        return;
    }
    const auto whole = static_cast<qint64>(interval);
    const bool fits = whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max();
    m_bloc->add(WriteIntervalEvent{fits ? int(whole) : int(whole & 0xFF)});
}

} // namespace korvane
