/*
 * Checks the byte formats exchanged with the gateway and the value types behind them, without a
 * radio. Requests built by the converters are compared as hex text, and answers are written as
 * hex, split into command and data and given to the converters to read. Two forms recur: the
 * settings record with its rate in little-endian order, and sensor addresses sent in reverse byte
 * order. Further tests hold the text, JSON, equality and hash of the value types to fixed forms
 * and check that malformed input throws.
 */
#include "base/helpers/byte_helper.h"
#include "app/features/host_device_data_bus/data/host_device_converters.h"
#include "app/features/host_device_data_bus/domain/bda.h"
#include "app/features/host_device_data_bus/domain/host_device_settings.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    // fromHex() skips characters that are not hex digits, so the blanks between bytes in the
    // tables do no harm.
    QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

    QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

    // The text must hold at least the command byte, as split() has no value to dereference for
    // empty input.
    HostResponse answer(const char* bytes) { return *HostResponse::split(hex(bytes)); }

    TEST(HostProtocol, SaveSettingsRequestsCarryTheRecord)
    {
        struct Case {
            HostDeviceSettings settings;
            const char* bytes;
        };
        // Command 01, four rate bytes, mode, slave id. The last row is the upper limit of the
        // format: 4294967295 fills the four rate bytes with FF and 255 the last one.
        const Case cases[] = {
            {{115200, HostDeviceMode::modbus, 1}, "01 00 C2 01 00 01 01"},
            {{9600, HostDeviceMode::lls, 0}, "01 80 25 00 00 00 00"},
            {{4294967295LL, HostDeviceMode::modbus, 255}, "01 FF FF FF FF 01 FF"},
        };
        const HostDeviceSettingsConverter converter;
        for (const Case& c : cases) {
            EXPECT_EQ(hexOf(converter.toRequest(c.settings).bytes()), QString::fromLatin1(c.bytes)) << c.bytes;
        }
        EXPECT_EQ(hexOf(HostRequest(0x02).bytes()), "02") << "a request without data is the command byte alone";
    }

    TEST(HostProtocol, SettingsTheRecordCannotCarryAreRefused)
    {
        const HostDeviceSettingsConverter converter;
        // The values lie one step outside their fields: 256 and -1 do not fit the slave byte, and
        // 4294967296 is one more than four bytes hold. They throw rather than being cut down,
        // which would save a different setting.
        EXPECT_THROW(converter.toRequest({9600, HostDeviceMode::lls, 256}), std::out_of_range);
        EXPECT_THROW(converter.toRequest({9600, HostDeviceMode::lls, -1}), std::out_of_range);
        EXPECT_THROW(converter.toRequest({4294967296LL, HostDeviceMode::lls, 1}), std::out_of_range);
    }

    TEST(HostProtocol, ByteHelperWritesLittleEndian)
    {
        EXPECT_EQ(hexOf(ByteHelper::int32toBytes(115200)), "00 C2 01 00");
        // The helper cuts silently where the converter throws: 0x1122334455 loses its 0x11. A
        // caller has to check the range first.
        EXPECT_EQ(hexOf(ByteHelper::int32toBytes(0x1122334455LL)), "55 44 33 22") << "only the low 32 bits";
    }

    TEST(HostProtocol, SettingsAnswersAreRead)
    {
        const HostDeviceSettingsConverter converter;
        EXPECT_EQ(converter.fromResponse(answer("02 00 C2 01 00 01 05")),
            (HostDeviceSettings{115200, HostDeviceMode::modbus, 5}));
        EXPECT_EQ(converter.fromResponse(answer("02 80 25 00 00 00 07 AA BB")),
            (HostDeviceSettings{9600, HostDeviceMode::lls, 7}))
            << "bytes after the sixth are ignored";
        // Read as a signed number, four FF bytes would give -1.
        EXPECT_EQ(converter.fromResponse(answer("02 FF FF FF FF 00 00")).baudRate, 4294967295LL) << "unsigned";

        struct Bad {
            const char* bytes;
            const char* message;
        };
        // The command byte does not count towards the length: the first row has five data bytes
        // and the second none, where six are needed.
        const Bad bad[] = {
            {"02 00 C2 01 00 01", "Invalid settings data: insufficient data length"},
            {"02", "Invalid settings data: insufficient data length"},
            {"02 00 C2 01 00 02 01", "Invalid settings data: mode byte 2 is not 0 (LLC) or 1 (ModBus)"},
        };
        for (const Bad& b : bad) {
            try {
                converter.fromResponse(answer(b.bytes));
                ADD_FAILURE() << b.bytes << " was accepted";
            } catch (const HostResponseFormatError& error) {
                EXPECT_STREQ(error.what(), b.message) << b.bytes;
            }
        }
    }

    TEST(HostProtocol, BoundListsSkipEmptySlotsAndShortTails)
    {
        struct Case {
            const char* bytes;
            QStringList macs;
        };
        // Entries are six bytes, last address byte first. An entry is skipped only when its six
        // bytes are all zero, and skipping it does not end the list: the sensor behind the gap is
        // still read.
        const Case cases[] = {
            {"06", {}},
            {"06 00 00 00 00 00 00 00 00 00 00 00 00", {}},
            // 13 data bytes: two entries, the 13th byte ignored
            {"06 66 55 44 33 22 11 01 00 2C 3A D4 02 FF", {"11:22:33:44:55:66", "02:D4:3A:2C:00:01"}},
            // an empty slot between two entries
            {"06 01 00 10 2C 3A D4 00 00 00 00 00 00 02 00 10 2C 3A D4", {"D4:3A:2C:10:00:01", "D4:3A:2C:10:00:02"}},
            // one zero byte does not make an empty slot
            {"06 00 00 00 00 00 01", {"01:00:00:00:00:00"}},
        };
        const HostDeviceBdaConverter converter;
        for (const Case& c : cases) {
            QStringList macs;
            for (const Bda& bda : converter.fromResponse(answer(c.bytes))) {
                macs << bda.toMac();
            }
            EXPECT_EQ(macs, c.macs) << c.bytes;
        }
        EXPECT_EQ(
            hexOf(converter.toBoundDeviceRequest(Bda::fromMac("11:22:33:44:55:66")).bytes()), "03 66 55 44 33 22 11");
    }

    TEST(HostProtocol, MacTextsRoundTrip)
    {
        const Bda bda = Bda::fromMac("11:22:33:44:55:66");
        EXPECT_EQ(hexOf(bda.toWire()), "66 55 44 33 22 11");
        EXPECT_EQ(bda.toMac(), "11:22:33:44:55:66");
        EXPECT_EQ(Bda::fromMac("aa:bb:cc:0d:e:ff").toMac(), "AA:BB:CC:0D:0E:FF") << "lower case and single digits";
        EXPECT_EQ(Bda::fromMac("11:22:33:44:55:66:77").toMac(), "11:22:33:44:55:66")
            << "parts after the sixth are ignored";
        EXPECT_EQ(Bda::fromMac("AA:BB:CC:DD:EE:FF"), Bda::fromMac("aa:bb:cc:dd:ee:ff"));
        EXPECT_NE(Bda::fromMac("AA:BB:CC:DD:EE:FF"), Bda::fromMac("AA:BB:CC:DD:EE:FE"));
    }

    TEST(HostProtocol, MalformedMacTextsAreClearErrors)
    {
        // Signs, blanks and an 0x prefix are among these because common number parsers accept
        // them; a part has to be one or two hex digits and nothing else.
        for (const char* text :
            {"", "11:22:33:44:55", "11:22:33:44:55:GG", "11:22::44:55:66", "11:22:33:44:55:166", "-1:22:33:44:55:66",
                "+1:22:33:44:55:66", " 1:22:33:44:55:66", "0x1:22:33:44:55:66", "11-22-33-44-55-66"}) {
            EXPECT_THROW(Bda::fromMac(QString::fromLatin1(text)), InvalidMacAddress) << text;
        }
        try {
            Bda::fromMac("11:22:33:44:55:ZZ");
        } catch (const InvalidMacAddress& error) {
            // Parts are counted from 1 in the message, so the last of six is part 6.
            EXPECT_STREQ(
                error.what(), "Not a MAC address: \"11:22:33:44:55:ZZ\" (part 6 \"ZZ\" is not a hexadecimal byte)");
        }
    }

    TEST(HostProtocol, RecordsHaveTheirTextFormsAndValueEquality)
    {
        EXPECT_EQ(toString(HostDeviceMode::lls), "HostDeviceMode.lls");
        EXPECT_EQ(toString(HostDeviceMode::modbus), "HostDeviceMode.modbus");
        const HostDeviceSettings settings{115200, HostDeviceMode::modbus, 1};
        EXPECT_EQ(settings.toString(), "HostDeviceSettings(baudRate: 115200, mode: HostDeviceMode.modbus, slaveId: 1)");

        const HostDeviceState state(settings, {Bda::fromMac("11:22:33:44:55:66"), Bda::fromMac("D4:3A:2C:10:00:01")});
        EXPECT_EQ(state.toString(),
            "HostDeviceState(settings: HostDeviceSettings(baudRate: 115200, mode: "
            "HostDeviceMode.modbus, slaveId: 1), boundedDevices: [Bda(11:22:33:44:55:66), "
            "Bda(D4:3A:2C:10:00:01)])");
        const HostDeviceState same(settings, {Bda::fromMac("11:22:33:44:55:66"), Bda::fromMac("d4:3a:2c:10:00:01")});
        EXPECT_EQ(state, same);
        // Equal states must hash alike or they would be missed as keys in a QHash; here the two
        // were parsed from different letter case.
        EXPECT_EQ(qHash(state), qHash(same));
        const HostDeviceState reordered(
            settings, {Bda::fromMac("D4:3A:2C:10:00:01"), Bda::fromMac("11:22:33:44:55:66")});
        EXPECT_NE(state, reordered) << "the order of the bound list counts";
        EXPECT_NE(state, state.withSettings({115200, HostDeviceMode::lls, 1}));
    }

    TEST(HostProtocol, SettingsJsonRoundTripsAndRejectsBadInput)
    {
        const HostDeviceSettings settings{9600, HostDeviceMode::lls, 3};
        // QJsonObject keeps its keys sorted, which fixes the order of the members in this text.
        EXPECT_EQ(QJsonDocument(settings.toJson()).toJson(QJsonDocument::Compact),
            R"({"baudRate":9600,"mode":"lls","slaveId":3})");
        EXPECT_EQ(HostDeviceSettings::fromJson(settings.toJson()), settings);
        // A misspelt mode, a number given as text, a fraction and a missing member: each is
        // refused rather than rounded or replaced by a default.
        for (const char* json :
            {R"({"baudRate":9600,"mode":"llc","slaveId":3})", R"({"baudRate":"9600","mode":"lls","slaveId":3})",
                R"({"baudRate":9600.5,"mode":"lls","slaveId":3})", R"({"mode":"lls","slaveId":3})"}) {
            EXPECT_THROW(HostDeviceSettings::fromJson(QJsonDocument::fromJson(json).object()), std::invalid_argument)
                << json;
        }
    }

} // namespace
} // namespace korvane
