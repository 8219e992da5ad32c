/*
 * Registers a simulated sensor whose interval characteristic holds one byte of seconds. The
 * registry's factory turns the JSON options into a profile object; install then adds the service
 * and a characteristic whose read and write handlers share that object's interval. The starting
 * interval only sets what a read returns, and the device's advertising interval changes when a
 * write is accepted.
 */
#include "platform/ble/simulated/profiles/sensor_interval_profile.h"

#include "platform/ble/simulated/simulated_peripheral.h"

namespace korvane {

namespace {

    const BleUuid kIntervalService = BleUuid::parse(QStringLiteral("00006c98-7f45-11eb-9439-0242ac130002"));
    const BleUuid kIntervalCharacteristic = BleUuid::parse(QStringLiteral("00006c99-7f45-11eb-9439-0242ac130002"));

    class SensorIntervalProfile final : public SimulatedProfile {
    public:
        SensorIntervalProfile(int intervalSeconds, bool locked)
            : m_intervalSeconds(intervalSeconds)
            , m_locked(locked)
        {
        }

        void install(SimulatedPeripheral& device) override
        {
            device.addService(kIntervalService);
            SimulatedCharacteristic characteristic;
            characteristic.uuid = kIntervalCharacteristic;
            characteristic.properties.uuid = kIntervalCharacteristic;
            characteristic.properties.canRead = true;
            characteristic.properties.canWrite = true;
            characteristic.onRead = [this] { return QByteArray(1, char(std::uint8_t(m_intervalSeconds))); };
            // The handlers keep a plain `this` and a reference to the device, so both must outlive
            // the characteristic.
            characteristic.onWrite = [this, &device](const QByteArray& value, bool) {
                if (m_locked) {
                    // settings locked by the owner: readable, not writable
                    throw SimulatedGattError(att::kWriteNotPermitted, QStringLiteral("the sensor's settings are locked"));
                }
                if (value.size() != 1) {
                    throw SimulatedGattError(att::kInvalidAttributeLength, QStringLiteral("the interval is one byte"));
                }
                // Going through uint8_t keeps bytes from 0x80 up positive where char is signed:
                // 0xFF becomes 255 s, so 255000 ms, and 0 becomes 100 ms.
                m_intervalSeconds = std::uint8_t(value.at(0));
                // a zero interval still advertises, as fast as the radio allows
                device.setAdvertisingIntervalMs(std::max(100, m_intervalSeconds * 1000));
            };
            device.addCharacteristic(kIntervalService, std::move(characteristic));
        }

    private:
        int m_intervalSeconds;
        bool m_locked;
    };

} // namespace

void registerSensorIntervalProfile(SimulatedProfileRegistry& registry)
{
    registry.add(QStringLiteral("sensor-interval"), [](const QJsonObject& options) {
        // A missing or non-numeric value gives 10; 300 becomes 255 and -5 becomes 0, so the value
        // fits the byte a read returns.
        const int seconds = std::clamp(options.value(QStringLiteral("intervalS")).toInt(10), 0, 255);
        return std::make_unique<SensorIntervalProfile>(seconds, options.value(QStringLiteral("locked")).toBool());
    });
}

} // namespace korvane
