/*
 * Packs sensor readings and iBeacon fields into the fixed-length byte strings that follow the
 * company identifier in an advertisement. Numeric fields are limited to what they can hold and
 * appended high byte first. The fields carry no tags, so the order of the append calls is the wire
 * layout.
 */
#include "platform/ble/simulated/korvane_frame_encoder.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

    std::int64_t clampRounded(double value, std::int64_t low, std::int64_t high)
    {
        // NaN cannot be rounded, so it becomes 0 where the range spans zero and the lower bound
        // otherwise.
        if (std::isnan(value))
            return low < 0 && high > 0 ? 0 : low;
        // Clamping as a double first keeps llround() within its range; an infinity ends at a
        // bound.
        return std::clamp<std::int64_t>(std::llround(std::clamp(value, double(low), double(high))), low, high);
    }

    void appendBigEndian(QByteArray& bytes, std::uint32_t value, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            bytes.append(char((value >> (8 * i)) & 0xFF));
        }
    }

} // namespace

QByteArray encodeKorvaneFrame(const KorvaneFrame& frame)
{
    QByteArray bytes;
    bytes.reserve(kKorvaneFrameLength);
    // bytes 0-2 are not read by the application: frame marker and frame version
    bytes.append(char(0x4B));
    bytes.append(char(0x56));
    bytes.append(char(0x01));
    appendBigEndian(bytes, std::uint32_t(clampRounded(frame.hw, 0, 255)), 1);
    appendBigEndian(bytes, std::uint32_t(clampRounded(frame.sw, 0, 255)), 1);
    appendBigEndian(
        bytes, std::uint32_t(std::int32_t(std::clamp<std::int64_t>(frame.lifetimeSeconds, INT32_MIN, INT32_MAX))), 4);
    appendBigEndian(bytes, std::uint32_t(clampRounded(frame.power * 10.0, 0, 255)), 1);
    appendBigEndian(bytes, std::uint32_t(clampRounded(frame.status, 0, 255)), 1);
    // 100 counts per g around 128: -1.28 gives 0, 0 gives 128, 1.27 gives 255.
    for (double axis : {frame.accelerationX, frame.accelerationY, frame.accelerationZ}) {
        appendBigEndian(bytes, std::uint32_t(clampRounded(axis * 100.0 + 128.0, 0, 255)), 1);
    }
    appendBigEndian(bytes, std::uint32_t(clampRounded(frame.hall, 0, 255)), 1);
    appendBigEndian(bytes, std::uint32_t(clampRounded(frame.lux, 0, 65535)), 2);
    appendBigEndian(bytes, std::uint32_t(clampRounded(frame.humidity * 100.0, 0, 65535)), 2);
    // The uint16 step keeps the two's complement bits: -5.00 °C becomes -500 and is sent as FE 0C.
    appendBigEndian(
        bytes, std::uint32_t(std::uint16_t(std::int16_t(clampRounded(frame.temp * 100.0, -32768, 32767)))), 2);
    appendBigEndian(bytes, std::uint32_t(clampRounded(frame.co2, 0, 0xFFFFFF)), 3);
    return bytes;
}

QByteArray encodeIBeaconFrame(const QByteArray& proximityUuid, int major, int minor, int measuredPower)
{
    QByteArray bytes;
    bytes.reserve(kIBeaconFrameLength);
    bytes.append(char(0x02));
    bytes.append(char(0x15));
    // Cut or zero-padded to 16 bytes, so the later fields keep their offsets.
    bytes.append(proximityUuid.left(16).leftJustified(16, '\0'));
    appendBigEndian(bytes, std::uint32_t(clampRounded(major, 0, 65535)), 2);
    appendBigEndian(bytes, std::uint32_t(clampRounded(minor, 0, 65535)), 2);
    bytes.append(char(std::int8_t(clampRounded(measuredPower, -128, 127))));
    return bytes;
}

} // namespace korvane
