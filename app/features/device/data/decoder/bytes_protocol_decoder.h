#pragma once

#include "app/features/device/data/decoder/decoding_strategy.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace korvane {

// One field of a protocol configuration.
struct FieldConfig {
    int offset = 0; // index of the first byte in the payload (0 = first byte after the company identifier)
    int length = 1; // number of bytes
    std::shared_ptr<const DecodingStrategy> strategy;
    QString fieldName;
};

using ProtocolConfig = std::vector<FieldConfig>;

// Company identifiers whose manufacturer data the application decodes.
inline constexpr std::uint16_t kKorvaneCompanyId = 0xFFFF;
inline constexpr std::uint16_t kIBeaconCompanyId = 0x004C;

// Applies an ordered list of field descriptions to a payload. Cheap to create; holds no state
// besides the (shared) configuration.
class BytesProtocolDecoder {
public:
    explicit BytesProtocolDecoder(const ProtocolConfig& configuration)
        : m_configuration(configuration)
    {
    }

    // Field name → value for every field that fits into the payload; fields beyond its end
    // are absent. Never fails.
    FieldMap decode(const QByteArray& payload) const;

private:
    const ProtocolConfig& m_configuration;
};

// The maker's frame (company 0xFFFF): 17 fields. Built at first use and shared.
const ProtocolConfig& minimalKorvaneProtocolConfig();
// The iBeacon frame (company 0x004C): 4 fields. Built at first use and shared.
const ProtocolConfig& iBeaconConfig();
// The configuration for a company identifier; an empty one (decoding to nothing) for any
// company other than the two above.
const ProtocolConfig& protocolConfigForCompany(std::uint16_t companyId);

} // namespace korvane
