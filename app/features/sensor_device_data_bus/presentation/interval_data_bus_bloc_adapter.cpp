/*
 * Connects a QML settings page to the interval state machine. makeBloc() assembles the repository
 * from the page's device key and the services registered in sl; read() and write() then turn page
 * calls into events, while the getters look only at the current state. Reads and writes requested
 * before the state machine exists do nothing.
 */
#include "app/features/sensor_device_data_bus/presentation/interval_data_bus_bloc_adapter.h"

#include "app/di/service_locator.h"
#include "app/features/device/data/scanner/device_scanner.h"
#include "app/features/sensor_device_data_bus/data/interval_data_bus_repository.h"

#include <QQmlEngine>

#include <limits>

namespace korvane {

namespace {

    template <typename Timing> Timing timingFromSl()
    {
        return sl().isRegistered<Timing>() ? *sl().get<Timing>() : Timing{};
    }

} // namespace

IntervalDataBusBlocAdapter::IntervalDataBusBlocAdapter(QObject* parent)
    : PageBlocAdapter(parent)
{
}

void IntervalDataBusBlocAdapter::setDeviceKey(const QString& key)
{
    // The repository receives the key when makeBloc() runs, so a later key would not reach it; the
    // change is refused with a warning.
    if (bloc()) {
        qWarning("IntervalDataBusBlocAdapter: the device of a settings page cannot change");
        return;
    }
    if (m_key != key) {
        m_key = key;
        Q_EMIT deviceKeyChanged();
    }
}

std::shared_ptr<IntervalDataBusBloc> IntervalDataBusBlocAdapter::makeBloc()
{
    if (!sl().isRegistered<BleCentral>() || !sl().isRegistered<DeviceScanner>()) {
        throw BlocUnavailable("No radio is registered");
    }
    auto repository = std::make_shared<IntervalDataBusRepository>(
        DeviceKey{m_key}, sl().get<BleCentral>(), sl().get<DeviceScanner>(), timingFromSl<IntervalDataBusTiming>());
    return std::make_shared<IntervalDataBusBloc>(std::move(repository), timingFromSl<IntervalDataBusBlocTiming>());
}

int IntervalDataBusBlocAdapter::interval() const
{
    const auto* loaded = std::get_if<IntervalDataBusLoaded>(&current());
    // 0 also stands for every state other than Loaded, so check loaded before using it.
    return loaded ? loaded->interval : 0;
}

QString IntervalDataBusBlocAdapter::message() const
{
    const auto* error = std::get_if<IntervalDataBusError>(&current());
    return error ? error->message : QString();
}

void IntervalDataBusBlocAdapter::read()
{
    if (bloc()) {
        bloc()->add(ReadIntervalEvent{});
    }
}

void IntervalDataBusBlocAdapter::write(double interval)
{
    if (!bloc()) {
        return;
    }
    // The cast drops the fraction, so 30.9 becomes 30.
    const auto whole = static_cast<qint64>(interval);
    // Within int the number passes unchanged, negatives included; 4294967301 (2^32 + 5) does not
    // fit and leaves 5 after the mask.
    const bool fits = whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max();
    bloc()->add(WriteIntervalEvent{fits ? int(whole) : int(whole & 0xFF)});
}

} // namespace korvane
