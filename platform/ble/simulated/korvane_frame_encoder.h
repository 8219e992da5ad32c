#pragma once

#include <QByteArray>

#include <cstdint>

namespace korvane {

// The readings a sensor puts into the maker's advertising frame (company identifier 0xFFFF).
// Values outside what a field can hold are clamped to the field's range.
struct KorvaneFrame {
    int hw = 0;
    int sw = 0;
    std::int64_t lifetimeSeconds = 0;
    double power = 0.0; // battery voltage, volts (0.0 … 25.5)
    int status = 0; // status bits: 0x04 input 0 / alarm 1, 0x08 collision / input 1 / alarm 2
    double accelerationX = 0.0; // g, -1.28 … 1.27
    double accelerationY = 0.0;
    double accelerationZ = 0.0;
    int hall = 0;
    int lux = 0;
    double humidity = 0.0; // percent
    double temp = 0.0; // °C
    int co2 = 0; // ppm
};

inline constexpr std::uint16_t kKorvaneCompanyId = 0xFFFF;
inline constexpr std::uint16_t kIBeaconCompanyId = 0x004C;
inline constexpr int kKorvaneFrameLength = 24;
inline constexpr int kIBeaconFrameLength = 23;

// The 24-byte payload that follows the company identifier.
QByteArray encodeKorvaneFrame(const KorvaneFrame& frame);

// The 23-byte iBeacon payload (type 0x02, length 0x15, proximity UUID, major, minor, power at 1 m).
// `proximityUuid` holds 16 bytes.
QByteArray encodeIBeaconFrame(const QByteArray& proximityUuid, int major, int minor, int measuredPower);

} // namespace korvane
