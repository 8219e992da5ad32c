#pragma once

#include "app/features/host_device_data_bus/data/write_notify_frames.h"
#include "app/features/host_device_data_bus/domain/host_device_settings.h"

#include <stdexcept>

namespace korvane {

// Command bytes of the host protocol (0x04 and 0x07 are not used).
namespace host_command {
    inline constexpr std::uint8_t kSaveSettings = 0x01;
    inline constexpr std::uint8_t kReadSettings = 0x02;
    inline constexpr std::uint8_t kBindDevice = 0x03;
    inline constexpr std::uint8_t kClearBoundDevices = 0x05;
    inline constexpr std::uint8_t kReadBoundDevices = 0x06;
    inline constexpr std::uint8_t kReboot = 0x08;
} // namespace host_command

// An answer of the host that cannot be read (too short, a mode byte out of range).
class HostResponseFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 6-byte settings record: baud rate (unsigned 32-bit, little-endian), mode index, slave id.
struct HostDeviceSettingsConverter {
    static constexpr int kRecordSize = 6;

    // Command 0x01 with the record. Throws std::out_of_range for a baud rate outside 0–4294967295
    // or a slave id outside 0–255, which the record cannot carry.
    HostRequest toRequest(const HostDeviceSettings& settings) const;
    // Reads the record from the answer's data (bytes after the sixth are ignored); throws
    // HostResponseFormatError "Invalid settings data: insufficient data length" for fewer than
    // six bytes, and HostResponseFormatError for a mode byte other than 0 or 1.
    HostDeviceSettings fromResponse(const HostResponse& response) const;
};

// Bound sensors: 6-byte addresses, least significant octet first.
struct HostDeviceBdaConverter {
    static constexpr int kEntrySize = 6;

    // Command 0x03 with the address.
    HostRequest toBoundDeviceRequest(const Bda& bda) const;
    // The entries of the answer's data in order; all-zero entries (empty slots) and a trailing
    // group of fewer than six bytes are skipped.
    QList<Bda> fromResponse(const HostResponse& response) const;
};

} // namespace korvane
