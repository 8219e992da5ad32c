// The DeviceUserData record: its stored bytes (inside a box frame) and its generated forms.
#include "app/features/device_user_data/data/device_user_data_adapter.h"
#include "app/features/device_user_data/domain/device_user_data.h"
#include "platform/box_store/box_binary_reader.h"
#include "platform/box_store/box_binary_writer.h"
#include "platform/box_store/box_errors.h"
#include "platform/box_store/box_frame.h"
#include "platform/box_store/box_type_registry.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using namespace boxstore;

    // Writer and reader share one registry that holds just this record's adapter.
    class DeviceUserDataRecordTest : public ::testing::Test {
    protected:
        DeviceUserDataRecordTest() { registry.registerAdapter(std::make_shared<DeviceUserDataAdapter>()); }

        // Gives the bare record, without the length, key and checksum that encodeFrame puts around
        // it.
        QByteArray encode(const DeviceUserData& data)
        {
            BoxBinaryWriter writer(registry);
            writer.write(registry.record(data));
            return writer.bytes();
        }

        DeviceUserData decode(const QByteArray& bytes)
        {
            BoxBinaryReader reader(bytes, registry);
            const BoxValue value = reader.read();
            const auto* data = recordOf<DeviceUserData>(value);
            // A value that reads well but is no such record throws a runtime_error, not a
            // BoxStoreError, so the error test below does not mistake it for an expected failure.
            if (data == nullptr) {
                throw std::runtime_error("not a DeviceUserData record");
            }
            return *data;
        }

        BoxTypeRegistry registry;
    };

    TEST_F(DeviceUserDataRecordTest, TheWorkedExampleFrameIs68BytesByteForByte)
    {
        const DeviceUserData data{QStringLiteral("Kitchen"), false, QStringLiteral("C8:FD:19:01:02:03")};
        const QByteArray frame = encodeFrame(data.deviceKey, registry.record(data), registry);
        // The sum: 4 bytes of length, 19 of key, 2 for record type and field count, 13 for the
        // name field, 3 for the flag, 23 for the key field and 4 of checksum make 68. Fatal, since
        // the slices below rely on this size.
        ASSERT_EQ(frame.size(), 68);

        // Numbers are little-endian: 44000000 is 0x44, or 68, and counts the whole frame, with its
        // own four bytes and the checksum. The device key appears twice, with its length 17 (0x11)
        // in one byte as the frame's key and in four bytes as field 2.
        const QByteArray expected = QByteArray::fromHex("44000000" // frame length 68
                                                        "0111"
                                                        "43383a46443a31393a30313a30323a3033" // text key, 17 bytes
                                                        "21" // record type 1
                                                        "03" // three fields
                                                        "00"
                                                        "0407000000"
                                                        "4b69746368656e" // 0: the name "Kitchen"
                                                        "01"
                                                        "0300" // 1: isTransmittable false
                                                        "02"
                                                        "0411000000"
                                                        "43383a46443a31393a30313a30323a3033"); // 2: the key
        // 64 is the 68 bytes less the checksum. Compared as hex so that a mismatch prints
        // readably.
        EXPECT_EQ(frame.left(64).toHex(), expected.toHex());
        // Computed with the store's own function, so this checks where the checksum stands and
        // that it covers the 64 bytes before it, not the algorithm.
        const quint32 crc = frameChecksum(expected);
        EXPECT_EQ(frame.right(4), QByteArray(reinterpret_cast<const char*>(&crc), 4));

        // The expectations inside the callback say nothing if it is not called, so the calls are
        // counted.
        int frames = 0;
        replayFrames(frame, registry, [&](BoxFrame&& decoded) {
            ++frames;
            EXPECT_EQ(std::get<QString>(decoded.key), data.deviceKey);
            EXPECT_EQ(*recordOf<DeviceUserData>(*decoded.value), data);
        });
        EXPECT_EQ(frames, 1);
    }

    TEST_F(DeviceUserDataRecordTest, StoredVariantsReadBackAsTheRecordTheyDescribe)
    {
        struct Case {
            const char* name;
            const char* hex;
            DeviceUserData expected;
        };
        // Spaces only group the bytes and are removed before decoding. After the record type and
        // the field count come pairs of index and value, so in the first case 00 00 is field 0 as
        // null, 01 0301 is field 1 as true, and 02 040100000041 is field 2 as a text of length 1,
        // "A". The index decides where a value goes, not its position. An absent or null flag
        // reads as false. The unknown field 7 counts among the four, and its nine value bytes must
        // be consumed for the next index to be found.
        const Case cases[] = {
            {"no name: a single null byte", "21 03 00 00 01 0301 02 040100000041",
                {std::nullopt, true, QStringLiteral("A")}},
            {"without field 1", "21 02 00 040100000078 02 040100000041",
                {QStringLiteral("x"), false, QStringLiteral("A")}},
            {"field 1 null", "21 03 00 00 01 00 02 040100000041", {std::nullopt, false, QStringLiteral("A")}},
            {"fields in another order", "21 03 02 040100000041 01 0301 00 040100000078",
                {QStringLiteral("x"), true, QStringLiteral("A")}},
            {"unknown field skipped", "21 04 07 02000000000000f03f 00 00 01 0300 02 040100000041",
                {std::nullopt, false, QStringLiteral("A")}},
            {"any non-zero flag", "21 03 00 00 01 0307 02 040100000041", {std::nullopt, true, QStringLiteral("A")}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(decode(QByteArray::fromHex(QByteArray(c.hex).replace(' ', ""))), c.expected);
        }

        // and the writer puts a single null byte where the name is absent
        EXPECT_EQ(encode({std::nullopt, false, QStringLiteral("A")}).toHex(),
            QByteArray("21030000010300020401000000"
                       "41"));
    }

    TEST_F(DeviceUserDataRecordTest, RecordsThatCannotBeReadFailWithAClearError)
    {
        struct Case {
            const char* name;
            const char* hex;
            const char* message;
        };
        // The first four cases run out of bytes at successive points; in the last of them the name
        // announces 5 bytes and only 3 follow. The others are complete but hold a wrong type, and
        // an absent key gives the same message as a key that is not text. The wrong name and the
        // wrong flag come with a valid key, so that the key cannot be what fails.
        const Case cases[] = {
            {"no field count", "21", "Not enough bytes available."},
            {"no field index", "21 03", "Not enough bytes available."},
            {"no value after the index", "21 03 00", "Not enough bytes available."},
            {"name cut short", "21 03 00 0405000000414243", "Not enough bytes available."},
            {"missing key", "21 01 00 00", "A DeviceUserData record holds a deviceKey that is not text."},
            {"key of another type", "21 01 02 0301", "A DeviceUserData record holds a deviceKey that is not text."},
            {"name of another type", "21 02 00 0301 02 040100000041",
                "A DeviceUserData record holds a localDeviceName that is not text."},
            {"flag of another type", "21 02 01 040100000041 02 040100000041",
                "A DeviceUserData record holds a isTransmittable that is not a bool."},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            try {
                // The result is dropped, as only the exception counts. Anything but a
                // BoxStoreError passes the catch and fails the test.
                decode(QByteArray::fromHex(QByteArray(c.hex).replace(' ', "")));
                ADD_FAILURE() << "read without error";
            } catch (const BoxStoreError& error) {
                EXPECT_EQ(error.message(), QString::fromLatin1(c.message));
            }
        }
    }

    TEST(DeviceUserDataTest, GeneratedFormsFollowTheFieldList)
    {
        const DeviceUserData named{QStringLiteral("Porch"), true, QStringLiteral("AA:BB:CC:DD:EE:FF")};
        const DeviceUserData unnamed{std::nullopt, false, QStringLiteral("AA:BB:CC:DD:EE:FF")};
        EXPECT_EQ(named.toString(),
            QStringLiteral(
                "DeviceUserData(localDeviceName: Porch, isTransmittable: true, deviceKey: AA:BB:CC:DD:EE:FF)"));
        EXPECT_EQ(unnamed.toString(),
            QStringLiteral(
                "DeviceUserData(localDeviceName: null, isTransmittable: false, deviceKey: AA:BB:CC:DD:EE:FF)"));

        // An empty optional that is passed clears the name, while leaving the argument out, as in
        // copyWith() below, keeps it.
        EXPECT_EQ(named.copyWith(std::optional<QString>()), (DeviceUserData{std::nullopt, true, named.deviceKey}));
        EXPECT_EQ(
            unnamed.copyWith(QStringLiteral("New")), (DeviceUserData{QStringLiteral("New"), false, named.deviceKey}));
        EXPECT_EQ(named.copyWith(), named);

        // QJsonObject keeps its keys sorted, hence an order other than that of the fields. An
        // absent name is written as null, not left out.
        EXPECT_EQ(QJsonDocument(unnamed.toJson()).toJson(QJsonDocument::Compact),
            QByteArray(R"({"deviceKey":"AA:BB:CC:DD:EE:FF","isTransmittable":false,"localDeviceName":null})"));
        EXPECT_EQ(DeviceUserData::fromJson(named.toJson()), named);
        // With the key alone, the name becomes absent and the flag false, the same defaults as for
        // stored records.
        EXPECT_EQ(DeviceUserData::fromJson(QJsonObject{{QStringLiteral("deviceKey"), QStringLiteral("K")}}),
            (DeviceUserData{std::nullopt, false, QStringLiteral("K")}));

        // Equal values must hash alike. Nothing is asked of the hashes of unequal ones, which may
        // collide.
        EXPECT_EQ(qHash(named), qHash(DeviceUserData(named)));
        EXPECT_NE(named, unnamed);
    }

    TEST(DeviceUserDataAdapterTest, EveryAdapterIsEqualAndHashesLikeItsTypeIdentifier)
    {
        EXPECT_EQ(DeviceUserDataAdapter(), DeviceUserDataAdapter());
        EXPECT_EQ(std::hash<DeviceUserDataAdapter>{}(DeviceUserDataAdapter()), std::hash<quint32>{}(1));
        // The id is part of the stored bytes: with another one, the record type byte 21 in the
        // examples above would no longer match.
        EXPECT_EQ(DeviceUserDataAdapter().typeId(), 1u);
    }

} // namespace
} // namespace korvane
