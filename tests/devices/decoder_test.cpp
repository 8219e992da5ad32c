/*
 * Checks how advertisement payloads are turned into named, typed fields. A company number picks a
 * protocol configuration, a decoder built on it reads the payload, and the resulting field map is
 * compared with a table of expected values and absent names. Further tests cover the order of the
 * fields, the sharing of configurations, and single decoding strategies on raw bytes.
 */
#include "app/features/device/data/decoder/bytes_protocol_decoder.h"
#include "tests/devices/device_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace korvane;

namespace {

// A maker frame of `length` bytes, zero except for the given bytes.
QByteArray frame(int length, std::initializer_list<std::pair<int, int>> bytes)
{
    // The zero fill gives unlisted bytes a known meaning, which is not always a zero value: an
    // acceleration byte of 0 decodes to -1.28. Indexes must be below length.
    QByteArray payload(length, '\0');
    for (const auto& [index, value] : bytes) {
        payload[index] = char(value);
    }
    return payload;
}

// One row of the table. Fields named in neither expected nor absent go unchecked, except that an
// empty expected list demands an empty map.
struct DecodeCase {
    const char* name;
    std::uint16_t company;
    QByteArray payload;
    std::vector<std::pair<QString, FieldValue>> expected;
    std::vector<QString> absent;
};

// Formats a value for failure messages with its type, so that 3 (int) and 3 (real) can be told
// apart when the types are what differs.
QString text(const FieldValue& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, std::int64_t>)
                return QString::number(v) + " (int)";
            else if constexpr (std::is_same_v<V, double>)
                return QString::number(v, 'g', 17) + " (real)";
            else if constexpr (std::is_same_v<V, QString>)
                return '"' + v + '"';
            else
                return "other";
        },
        value);
}

// Values of different types are unequal even if the numbers match, so an integer 3 is not 3.0.
// Reals get a tolerance because scaled values such as 25.5 may carry rounding error; the index
// check above makes the get<double> on b valid.
bool sameValue(const FieldValue& a, const FieldValue& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* x = std::get_if<double>(&a))
        return std::abs(*x - std::get<double>(b)) < 1e-9;
    return a == b;
}

const QString hexUuid = QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");

// Builds the table on each call. Multi-byte maker fields are big-endian, and a field is left out
// when its bytes do not all fit: 15 bytes end with hall at index 14, so lux, which needs 15 and
// 16, is absent. Status 0x08 sets collision, input1 and alarm2; adding bit 2, as in 0x0C, sets
// input0 and alarm1 too. In an iBeacon payload 2 type bytes and 16 uuid bytes come before major,
// so 20 bytes end just before minor.
std::vector<DecodeCase> decodeCases()
{
    // Worked values: temperature 0xFF38 is -200 as a signed number, in hundredths -2.0, and 0x09C4
    // is 2500, so 25.0. Lifetime 0x00015180 is 86400 seconds, given in microseconds. Acceleration
    // takes 128 off the byte and divides by 100, so 0x80 is 0.0 and 0xFF is 1.27. Power counts
    // tenths, so 0xFF is 25.5, and humidity counts hundredths, so 0xFFFF is 655.35. The three co2
    // bytes 00 01 90 make 400.
    return {
        {"15 bytes stop after hall", 0xFFFF, frame(15, {{3, 2}, {14, 9}}),
            {{"hw", std::int64_t(2)}, {"hall", std::int64_t(9)}, {"accelerationZ", -1.28}, {"alarm2", false}},
            {"lux", "humidity", "temp", "co2"}},
        {"3 bytes give nothing", 0xFFFF, frame(3, {{0, 1}, {1, 2}, {2, 3}}), {},
            {"hw", "sw", "lifetime", "power", "collision", "input0", "input1", "alarm1", "alarm2", "hall"}},
        {"status 0x0C sets all five flags", 0xFFFF, frame(11, {{10, 0x0C}}),
            {{"collision", true}, {"input0", true}, {"input1", true}, {"alarm1", true}, {"alarm2", true}}, {}},
        {"status 0x08 sets the bit-3 flags", 0xFFFF, frame(11, {{10, 0x08}}),
            {{"collision", true}, {"input0", false}, {"input1", true}, {"alarm1", false}, {"alarm2", true}}, {}},
        {"status 0x03 sets none", 0xFFFF, frame(11, {{10, 0x03}}),
            {{"collision", false}, {"input0", false}, {"input1", false}, {"alarm1", false}, {"alarm2", false}}, {}},
        {"negative temperature", 0xFFFF, frame(21, {{19, 0xFF}, {20, 0x38}}), {{"temp", -2.0}}, {"co2"}},
        {"positive temperature", 0xFFFF, frame(21, {{19, 0x09}, {20, 0xC4}}), {{"temp", 25.0}}, {}},
        {"lifetime of one day in microseconds", 0xFFFF, frame(9, {{5, 0x00}, {6, 0x01}, {7, 0x51}, {8, 0x80}}),
            {{"lifetime", std::int64_t(86'400'000'000)}}, {"power"}},
        {"negative lifetime is signed", 0xFFFF, frame(9, {{5, 0xFF}, {6, 0xFF}, {7, 0xFF}, {8, 0xFF}}),
            {{"lifetime", std::int64_t(-1'000'000)}}, {}},
        {"acceleration midpoint, minimum, maximum", 0xFFFF, frame(14, {{11, 0x80}, {12, 0x00}, {13, 0xFF}}),
            {{"accelerationX", 0.0}, {"accelerationY", -1.28}, {"accelerationZ", 1.27}}, {}},
        {"co2 is 24-bit", 0xFFFF, frame(24, {{21, 0x00}, {22, 0x01}, {23, 0x90}}), {{"co2", std::int64_t(400)}}, {}},
        {"co2 full range", 0xFFFF, frame(24, {{21, 0xFF}, {22, 0xFF}, {23, 0xFF}}), {{"co2", std::int64_t(16'777'215)}},
            {}},
        {"power and humidity scale", 0xFFFF, frame(19, {{9, 0xFF}, {17, 0xFF}, {18, 0xFF}}),
            {{"power", 25.5}, {"humidity", 655.35}}, {"temp"}},
        {"lux big-endian", 0xFFFF, frame(17, {{15, 0x01}, {16, 0x2C}}), {{"lux", std::int64_t(300)}}, {"humidity"}},
        {"full frame", 0xFFFF, test::makerPayload(5, 9),
            {{"hw", std::int64_t(5)}, {"sw", std::int64_t(9)}, {"power", 3.0}, {"accelerationX", 0.1},
                {"accelerationY", -0.2}, {"accelerationZ", 1.0}, {"hall", std::int64_t(7)}, {"humidity", 45.5},
                {"temp", 21.5}, {"co2", std::int64_t(400)}},
            {}},
        {"iBeacon frame", 0x004C, test::iBeaconPayload(),
            {{"uuid", hexUuid}, {"major", std::int64_t(1)}, {"minor", std::int64_t(2)},
                {"accuracy", std::int64_t(-59)}},
            {}},
        {"iBeacon major above 32767", 0x004C,
            QByteArray::fromHex("0215") + QByteArray(16, '\0') + QByteArray::fromHex("8000"),
            {{"major", std::int64_t(32768)}}, {"minor", "accuracy"}},
        {"iBeacon of 20 bytes gives uuid and major", 0x004C, test::iBeaconPayload().left(20),
            {{"uuid", hexUuid}, {"major", std::int64_t(1)}}, {"minor", "accuracy"}},
        {"iBeacon type bytes are not checked", 0x004C, QByteArray::fromHex("ffff") + test::iBeaconPayload().mid(2),
            {{"uuid", hexUuid}}, {}},
        {"other company decodes to nothing", 0x0059, test::makerPayload(), {}, {"hw", "uuid"}},
    };
}

} // namespace

TEST(BytesProtocolDecoder, DecodesFieldsThatFitTheirPayload)
{
    for (const DecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.name);
        const FieldMap fields = BytesProtocolDecoder(protocolConfigForCompany(c.company)).decode(c.payload);
        for (const auto& [name, expected] : c.expected) {
            const FieldValue* actual = fields.find(name);
            // Has to be an ASSERT because the next line dereferences the pointer. It ends the
            // whole test, so later cases do not run after a missing field.
            ASSERT_NE(actual, nullptr) << name.toStdString();
            EXPECT_TRUE(sameValue(*actual, expected))
                << name.toStdString() << ": " << text(*actual).toStdString() << " != " << text(expected).toStdString();
        }
        for (const QString& name : c.absent) {
            EXPECT_FALSE(fields.contains(name)) << name.toStdString();
        }
        if (c.expected.empty()) {
            EXPECT_TRUE(fields.empty());
        }
    }
}

TEST(BytesProtocolDecoder, FullMakerFrameYieldsAllSeventeenFieldsInOrder)
{
    const FieldMap fields = BytesProtocolDecoder(minimalKorvaneProtocolConfig()).decode(test::makerPayload());
    QStringList names;
    for (const auto& entry : fields) {
        names << entry.first;
    }
    // The order is not that of the bytes: alarm1 and alarm2 come last although they are read from
    // the status byte at index 10, like collision.
    EXPECT_EQ(names,
        QStringList({"hw", "sw", "lifetime", "power", "collision", "input0", "input1", "accelerationX", "accelerationY",
            "accelerationZ", "hall", "lux", "humidity", "temp", "co2", "alarm1", "alarm2"}));
}

TEST(BytesProtocolDecoder, ConfigurationsAreBuiltOnceAndShared)
{
    // Compares addresses, so an equal copy would not pass. The 76 below is 0x004C, the company
    // number of the iBeacon cases.
    EXPECT_EQ(&minimalKorvaneProtocolConfig(), &protocolConfigForCompany(0xFFFF));
    EXPECT_EQ(&iBeaconConfig(), &protocolConfigForCompany(76));
    EXPECT_EQ(minimalKorvaneProtocolConfig().size(), 17u);
    EXPECT_EQ(iBeaconConfig().size(), 4u);
}

TEST(DecodingStrategies, EdgeValues)
{
    // The second argument of FieldBytes sets how many of these bytes a strategy sees. Signed types
    // of both widths turn set bits into -1, widened to 64 bits.
    const std::uint8_t ff[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t le[] = {0x34, 0x12};
    EXPECT_EQ(Int8DecodingStrategy().decode(FieldBytes(ff, 1)), FieldValue(std::int64_t(-1)));
    EXPECT_EQ(Int16DecodingStrategy().decode(FieldBytes(ff, 2)), FieldValue(std::int64_t(-1)));
    EXPECT_EQ(
        Uint16DecodingStrategy(ByteOrder::LittleEndian).decode(FieldBytes(le, 2)), FieldValue(std::int64_t(0x1234)));
    // The default order is big-endian: the same two bytes give 0x3412, which is 13330, here and
    // 0x1234, which is 4660, above.
    EXPECT_EQ(Uint16DecodingStrategy().decode(FieldBytes(le, 2)), FieldValue(std::int64_t(0x3412)));
    // 0x34 and 0x0C share the bit 0x04, so the false result shows that a part of the mask is not
    // enough.
    EXPECT_EQ(ByteMaskDecodingStrategy(0x0C).decode(FieldBytes(le, 1)), FieldValue(false)); // 0x34 has bit 2, not bit 3
}
