/*
 * Turns a connected peripheral into an IntervalConnection by discovering its services and
 * searching them for the interval characteristic. The connection must already exist, as nothing
 * here opens one. The search tries the expected service first and then falls back to all
 * discovered services. Failures before or during discovery and a fruitless search give different
 * exceptions, with details for diagnosis in their text.
 */
#include "app/features/sensor_device_data_bus/data/interval_connector.h"

#include "base/async/timeout.h"
#include "app/features/sensor_device_data_bus/data/interval_data_bus_exceptions.h"

#include <QStringList>

namespace korvane {

namespace {
    QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

IntervalConnector::IntervalConnector(std::shared_ptr<BleCentral> central, IntervalDataBusTiming timing)
    : m_central(std::move(central))
    , m_timing(timing)
{
}

// Makes different spellings of a UUID comparable: "{00006C98-7F45-11EB-9439-0242AC130002}" becomes
// "00006c987f4511eb94390242ac130002". Short forms are not expanded, so "180F" becomes "180f" and
// does not match its 128-bit form.
QString IntervalConnector::normalizeUuid(const QString& uuid)
{
    QString text = uuid.toLower().trimmed();
    text.remove(u'-');
    text.remove(u'{');
    text.remove(u'}');
    return text;
}

bool IntervalConnector::uuidMatches(const QString& a, const QString& b) { return normalizeUuid(a) == normalizeUuid(b); }

std::optional<BleCharacteristic> IntervalConnector::findCharacteristic(const BleService& service)
{
    for (const auto& characteristic : service.characteristics) {
        if (uuidMatches(characteristic.uuid.shortText(), interval_gatt::kCharacteristicUuid)) {
            return characteristic;
        }
    }
    return std::nullopt;
}

QCoro::Task<QList<BleService>> IntervalConnector::discover(
    std::shared_ptr<BleCentral> central, QString remoteId, IntervalDataBusTiming timing)
{
    // The pause comes before the discovery timeout starts; with the defaults, a call can take 600
    // ms plus up to 12000 ms.
    co_await sleepFor(timing.settleBeforeDiscovery);
    co_return co_await central->discoverServices(remoteId, false, timing.discoveryTimeout);
}

QCoro::Task<std::shared_ptr<IntervalConnection>> IntervalConnector::connect(BlePeripheral peripheral)
{
    // Local copies keep the central and the timing available after the awaits, independent of this
    // connector's lifetime.
    auto central = m_central;
    const auto timing = m_timing;
    const QString id = peripheral.remoteId;
    const bool connected = central->isConnected(id);
    // Counted before discovery, so the error text below can tell how many services were already
    // known at that time.
    const auto staleCachedServices = central->services(id).size();
    if (!connected) {
        throw interval::ConnectionFailedException(QStringLiteral("device is not connected before discoverServices"));
    }
    QList<BleService> services;
    try {
        services = co_await discover(central, id, timing);
    } catch (const std::exception& error) {
        // Keeps the trace of an AppException, which points to the real origin; other exceptions
        // get the trace of this place.
        const auto* app = dynamic_cast<const AppException*>(&error);
        throw interval::ConnectionFailedException(
            QStringLiteral("discoverServices failed (connected=%1, staleCachedServices=%2): %3")
                .arg(boolText(connected))
                .arg(staleCachedServices)
                .arg(errorTextOf(error)),
            app ? app->stackTrace() : StackTrace::current());
    }

    std::optional<std::pair<BleUuid, BleCharacteristic>> found;
    for (const auto& service : services) {
        if (uuidMatches(service.uuid.shortText(), interval_gatt::kServiceUuid)) {
            if (auto characteristic = findCharacteristic(service)) {
                found.emplace(service.uuid, *characteristic);
            }
            // Only the first service with the expected UUID is examined; if it lacks the
            // characteristic, the fallback below goes through all services, including any second
            // one with that UUID.
            break;
        }
    }
    if (!found) {
        // some firmware puts the characteristic into another service
        for (const auto& service : services) {
            if (auto characteristic = findCharacteristic(service)) {
                // Stores the UUID of the service that really contains the characteristic, because
                // later reads and writes address it through this pair.
                found.emplace(service.uuid, *characteristic);
                break;
            }
        }
    }
    if (!found) {
        QStringList uuids;
        for (const auto& service : services) {
            uuids << service.uuid.shortText();
        }
        // The connection state is asked for again here, so the text shows whether the link was
        // lost during discovery; the list names each service found.
        throw interval::CharacteristicsNotFoundException(
            QStringLiteral("need %1 / %2; connected=%3; services(%4)=[%5]")
                .arg(
                    interval_gatt::kServiceUuid, interval_gatt::kCharacteristicUuid, boolText(central->isConnected(id)))
                .arg(services.size())
                .arg(uuids.join(QStringLiteral(", "))));
    }
    co_return std::make_shared<IntervalConnection>(
        central, SensorDeviceCharacteristics{id, found->first, found->second}, timing);
}

} // namespace korvane
