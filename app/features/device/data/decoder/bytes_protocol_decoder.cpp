/*
 * Cuts a payload into named values by a table. Each row gives an offset, a length, a decoding
 * strategy and a field name; decode hands the strategy just those bytes and stores its result
 * under the name. The table for a company id is picked by protocolConfigForCompany, and the tables
 * are built on first use and then shared by reference.
 */
#include "app/features/device/data/decoder/bytes_protocol_decoder.h"

namespace korvane {

FieldMap BytesProtocolDecoder::decode(const QByteArray& payload) const
{
    FieldMap result(m_configuration.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(payload.constData());
    const auto size = std::size_t(payload.size());
    for (const FieldConfig& field : m_configuration) {
        // The sign tests come first, as a negative offset cast to size_t would turn into a huge
        // number. A row that runs past the end is skipped and the rest still decode: with 23
        // bytes, co2 (21 + 3 = 24) is left out while temp (19 + 2 = 21) is kept.
        if (field.offset < 0 || field.length <= 0 || std::size_t(field.offset) + std::size_t(field.length) > size) {
            continue;
        }
        result.set(field.fieldName, field.strategy->decode(FieldBytes(data + field.offset, std::size_t(field.length))));
    }
    return result;
}

namespace {

    template <typename Strategy, typename... Args> std::shared_ptr<const DecodingStrategy> make(Args&&... args)
    {
        return std::make_shared<const Strategy>(std::forward<Args>(args)...);
    }

    std::shared_ptr<const DecodingStrategy> custom(CustomDecodingStrategy::Function function)
    {
        return std::make_shared<const CustomDecodingStrategy>(std::move(function));
    }

    ProtocolConfig buildKorvaneConfig()
    {
        const auto uint8 = make<Uint8DecodingStrategy>();
        const auto bit2 = make<ByteMaskDecodingStrategy>(std::uint8_t(0x04));
        const auto bit3 = make<ByteMaskDecodingStrategy>(std::uint8_t(0x08));
        const auto acceleration = make<ScaledValueDecodingStrategy>(100.0, 128);
        // battery voltage: byte ÷ 10
        const auto power = custom([](FieldBytes bytes) -> FieldValue { return bytes[0] / 10.0; });
        // relative humidity: unsigned 16-bit ÷ 100
        const auto humidity = custom(
            [](FieldBytes bytes) -> FieldValue { return double(readUnsignedBigEndian(bytes.first(2))) / 100.0; });
        // temperature: signed 16-bit ÷ 100
        const auto temperature = custom([](FieldBytes bytes) -> FieldValue {
            // The signed 16-bit cast brings back the sign: bytes FF 9C read as 65436, become -100
            // and give -1.0 instead of 654.36.
            return double(std::int16_t(std::uint16_t(readUnsignedBigEndian(bytes.first(2))))) / 100.0;
        });
        // CO2 in ppm: unsigned 24-bit
        const auto co2 = custom(
            [](FieldBytes bytes) -> FieldValue { return std::int64_t(readUnsignedBigEndian(bytes.first(3))); });
        // A row's length must cover what its strategy reads, because the strategy gets no more
        // than that slice: the humidity and temperature functions take two bytes, the co2 function
        // three. Rows may overlap; byte 10 feeds several fields through bit masks.
        return {
            {3, 1, uint8, QStringLiteral("hw")},
            {4, 1, uint8, QStringLiteral("sw")},
            {5, 4, make<DurationDecodingStrategy>(), QStringLiteral("lifetime")},
            {9, 1, power, QStringLiteral("power")},
            {10, 1, bit3, QStringLiteral("collision")},
            {10, 1, bit2, QStringLiteral("input0")},
            {10, 1, bit3, QStringLiteral("input1")},
            {11, 1, acceleration, QStringLiteral("accelerationX")},
            {12, 1, acceleration, QStringLiteral("accelerationY")},
            {13, 1, acceleration, QStringLiteral("accelerationZ")},
            {14, 1, uint8, QStringLiteral("hall")},
            {15, 2, make<Uint16DecodingStrategy>(ByteOrder::BigEndian), QStringLiteral("lux")},
            {17, 2, humidity, QStringLiteral("humidity")},
            {19, 2, temperature, QStringLiteral("temp")},
            {21, 3, co2, QStringLiteral("co2")},
            {10, 1, bit2, QStringLiteral("alarm1")},
            {10, 1, bit3, QStringLiteral("alarm2")},
        };
    }

    ProtocolConfig buildIBeaconConfig()
    {
        // Bytes 0 and 1 are not read; a payload of 23 bytes (22 + 1) is enough to fill each field.
        return {
            {2, 16, make<UUIDDecodingStrategy>(), QStringLiteral("uuid")},
            {18, 2, make<Uint16DecodingStrategy>(ByteOrder::BigEndian), QStringLiteral("major")},
            {20, 2, make<Uint16DecodingStrategy>(ByteOrder::BigEndian), QStringLiteral("minor")},
            {22, 1, make<Int8DecodingStrategy>(), QStringLiteral("accuracy")},
        };
    }

} // namespace

const ProtocolConfig& minimalKorvaneProtocolConfig()
{
    // Built during the first call, which C++ runs once even with several threads, and alive until
    // the program ends, so callers may keep the reference.
    static const ProtocolConfig configuration = buildKorvaneConfig();
    return configuration;
}

const ProtocolConfig& iBeaconConfig()
{
    static const ProtocolConfig configuration = buildIBeaconConfig();
    return configuration;
}

const ProtocolConfig& protocolConfigForCompany(std::uint16_t companyId)
{
    // Static because a reference to it is returned; decoding with this table yields no fields.
    static const ProtocolConfig empty;
    switch (companyId) {
    case kKorvaneCompanyId:
        return minimalKorvaneProtocolConfig();
    case kIBeaconCompanyId:
        return iBeaconConfig();
    default:
        return empty;
    }
}

} // namespace korvane
