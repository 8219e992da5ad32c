// Byte-level encoding of keys, values, records and frames.
#include "platform/box_store/box_binary_reader.h"
#include "platform/box_store/box_binary_writer.h"
#include "platform/box_store/box_errors.h"
#include "platform/box_store/box_frame.h"
#include "platform/box_store/box_type_registry.h"
#include "tests/box_store/test_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane::boxstore {
namespace {

    using test::Marker;
    using test::MarkerAdapter;
    using test::Tally;
    using test::TallyAdapter;

    // Pins the exact bytes that values, records, keys and frames are written as, and what reading
    // accepts or refuses. The fixture holds a registry with two record adapters, and its encode
    // and decode helpers pass one value through a fresh writer or reader. The early tests fix the
    // value and record layouts, then come failures, nesting depth and keys. The last three wrap
    // such values in length-and-checksum frames and replay joined frames as a log would hold them.
    // Expected bytes are spelled out as hex, so a change of layout fails here even when writer and
    // reader still agree with each other.
    QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

    class BoxEncodingTest : public ::testing::Test {
    protected:
        BoxEncodingTest()
        {
            // Tally gets number 7, which is written as 7 + 32 = 39 = 0x27. The hex strings in the
            // tests below rely on that byte.
            registry.registerAdapter(std::make_shared<TallyAdapter>(7));
            registry.registerAdapter(std::make_shared<MarkerAdapter>(300));
        }

        QByteArray encode(const BoxValue& value)
        {
            BoxBinaryWriter writer(registry);
            writer.write(value);
            return writer.bytes();
        }

        // Besides reading one value, this checks that the reader consumed every byte, so a decoder
        // that stops early fails in whichever test called it. The reader keeps a view of the
        // argument, which is fine for a temporary because it lives until the call returns.
        BoxValue decode(const QByteArray& bytes)
        {
            BoxBinaryReader reader(bytes, registry);
            BoxValue value = reader.read();
            EXPECT_EQ(reader.availableBytes(), 0);
            return value;
        }

        BoxTypeRegistry registry;
    };

    TEST_F(BoxEncodingTest, PlainValuesHaveTheirTypeByteAndLittleEndianData)
    {
        // A text carries a 32-bit little-endian length that counts UTF-8 bytes, not characters:
        // the three Cyrillic letters give 06000000. Integers share the 8-byte double layout with
        // doubles, so only the type byte 01 or 02 tells them apart.
        struct Case {
            const char* name;
            BoxValue value;
            QByteArray bytes;
        };
        const Case cases[] = {
            {"null", std::monostate{}, hex("00")},
            {"integer as double", qint64(1), hex("01000000000000f03f")},
            {"negative integer", qint64(-2), hex("0100000000000000c0")},
            {"double", 0.5, hex("02000000000000e03f")},
            {"true", true, hex("0301")},
            {"false", false, hex("0300")},
            {"empty text", QString(), hex("0400000000")},
            {"text in UTF-8", QStringLiteral("Кот"), hex("0406000000d09ad0bed182")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(encode(c.value).toHex(), c.bytes.toHex());
            const BoxValue back = decode(c.bytes);
            // The index shows that the same alternative came back, for example qint64 and not
            // double for type byte 01. Encoding the result again then shows that its content
            // survived too.
            EXPECT_EQ(back.index(), c.value.index());
            EXPECT_EQ(encode(back).toHex(), c.bytes.toHex());
        }
    }

    TEST_F(BoxEncodingTest, ReadingIsLenientWhereTheFormatAllows)
    {
        EXPECT_TRUE(std::get<bool>(decode(hex("0302")))); // any non-zero byte is true
        EXPECT_EQ(std::get<qint64>(decode(hex("010000000000000c40"))), 3); // 3.5 is cut to 3
        // The cut goes towards zero: -3.5 becomes -3, where rounding down would give -4.
        EXPECT_EQ(std::get<qint64>(decode(hex("010000000000000cc0"))), -3);
    }

    TEST_F(BoxEncodingTest, RecordTypesUseOneTypeByteUpTo223AndTheExtendedFormAbove)
    {
        struct Case {
            quint32 id;
            const char* prefix;
        };
        // Up to 223 the single byte is id + 32, so 223 gives 255 = 0xff and nothing larger fits.
        // From 224 on, byte 15 announces a 16-bit little-endian number with a different offset:
        // 224 + 96 = 320 = 0x0140, stored as 40 01. The largest id fills that number completely.
        const Case cases[] = {{0, "20"}, {1, "21"}, {223, "ff"}, {224, "154001"}, {maxRecordTypeId, "15ffff"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            // A registry of its own for each case lets the same Marker type be registered under a
            // different id every time.
            BoxTypeRegistry local;
            local.registerAdapter(std::make_shared<MarkerAdapter>(c.id));
            BoxBinaryWriter writer(local);
            writer.write(local.record(Marker{true}));
            EXPECT_EQ(writer.bytes().toHex(), QByteArray(c.prefix) + "01");
            BoxBinaryReader reader(writer.bytes(), local);
            const BoxValue back = reader.read();
            ASSERT_NE(recordOf<Marker>(back), nullptr);
            EXPECT_TRUE(recordOf<Marker>(back)->set);
        }
    }

    TEST_F(BoxEncodingTest, RecordsNestGenericValues)
    {
        // A record is its type byte followed directly by what the adapter writes, with no length
        // or field count between them. Here that is 27, then a complete text value, then a
        // complete integer value with 2 stored as the double 2.0. Reader and adapter must
        // therefore agree on the order of fields.
        const QByteArray bytes = encode(registry.record(Tally{QStringLiteral("ab"), 2}));
        EXPECT_EQ(bytes.toHex(),
            QByteArray("27"
                       "04020000006162"
                       "010000000000000040"));
        const BoxValue back = decode(bytes);
        ASSERT_NE(recordOf<Tally>(back), nullptr);
        EXPECT_EQ(*recordOf<Tally>(back), (Tally{QStringLiteral("ab"), 2}));
    }

    TEST_F(BoxEncodingTest, UndecodableValuesFailWithAClearError)
    {
        struct Case {
            const char* name;
            QByteArray bytes;
            const char* message; // empty: any unknown-type error
        };
        // The first group runs out of bytes: the text claims 5 bytes and has 3, and the record's
        // inner text claims 2 and has 1. The second group has type numbers that no adapter answers
        // for, such as 0x28 = 8 + 32. The last two are doubles that cannot become a qint64, NaN
        // and 2 to the power of 64.
        const Case cases[] = {
            {"nothing at all", hex(""), "Not enough bytes available."},
            {"double cut short", hex("02000000"), "Not enough bytes available."},
            {"bool without its byte", hex("03"), "Not enough bytes available."},
            {"text longer than the bytes", hex("0405000000616263"), "Not enough bytes available."},
            {"record cut short", hex("27040200000061"), "Not enough bytes available."},
            {"built-in list type", hex("0500000000"), ""},
            {"built-in set type", hex("1300000000"), ""},
            {"unregistered record", hex("2801"), ""},
            {"extended number below the offset", hex("150100"), ""},
            {"unregistered extended record", hex("15ffff01"), ""},
            {"integer that is not a number", hex("01000000000000f87f"),
                "Invalid integer value. Frame might be corrupted."},
            {"integer beyond 64 bits", hex("01000000000000f043"), "Invalid integer value. Frame might be corrupted."},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            BoxBinaryReader reader(c.bytes, registry);
            try {
                reader.read();
                ADD_FAILURE() << "no error";
            } catch (const BoxStoreError& error) {
                if (*c.message) {
                    EXPECT_EQ(error.message(), QString::fromLatin1(c.message));
                } else {
                    EXPECT_TRUE(error.message().contains(QStringLiteral("unknown"))) << error.what();
                }
            }
        }
    }

    TEST_F(BoxEncodingTest, DeeplyNestedRecordsAreRefused)
    {
        // a record type whose single field is another generic value
        struct Wrap {};
        class WrapAdapter : public TypeAdapter<Wrap> {
        public:
            quint32 typeId() const override { return 9; }
            Wrap read(BoxBinaryReader& reader) const override
            {
                // Reading the field goes back into the generic reader, so each record byte in the
                // input adds another level of recursion.
                reader.read();
                return {};
            }
            void write(BoxBinaryWriter&, const Wrap&) const override {}
        };
        registry.registerAdapter(std::make_shared<WrapAdapter>());
        // These bytes are complete and well formed, 100000 records around one null, so the
        // expected error cannot come from missing data. It has to come from the nesting itself,
        // before the recursion uses up the stack.
        QByteArray bytes(100000, char(9 + 32));
        bytes.append(char(0));
        BoxBinaryReader reader(bytes, registry);
        EXPECT_THROW(reader.read(), BoxStoreError);
    }

    TEST_F(BoxEncodingTest, KeysAreIntegersOrShortTexts)
    {
        struct Case {
            BoxKey key;
            const char* bytes;
        };
        // Byte 00 introduces a 32-bit little-endian integer, byte 01 a text with a single length
        // byte. That one byte is why a text key may take at most 255 bytes, and an empty text is
        // just 01 00.
        const Case cases[] = {
            {quint32(0x01020304), "0004030201"},
            {QStringLiteral("AB"), "01024142"},
            {QString(), "0100"},
        };
        for (const auto& c : cases) {
            BoxBinaryWriter writer(registry);
            writer.writeKey(c.key);
            EXPECT_EQ(writer.bytes().toHex(), QByteArray(c.bytes));
            BoxBinaryReader reader(writer.bytes(), registry);
            EXPECT_EQ(reader.readKey(), c.key);
        }

        BoxBinaryWriter writer(registry);
        EXPECT_NO_THROW(writer.writeKey(QString(255, u'k')));
        EXPECT_THROW(writer.writeKey(QString(256, u'k')), BoxStoreError);
        // The limit applies to encoded bytes: this letter takes two in UTF-8, so 128 characters
        // are already one byte too many.
        EXPECT_THROW(writer.writeKey(QString(128, QChar(0x044F))), BoxStoreError); // 256 bytes of UTF-8

        for (const char* bad : {"02", "ff00"}) {
            const QByteArray bytes = hex(bad); // the reader only views the bytes: keep them alive
            BoxBinaryReader reader(bytes, registry);
            try {
                reader.readKey();
                ADD_FAILURE() << "no error for " << bad;
            } catch (const BoxStoreError& error) {
                EXPECT_EQ(error.message(), QStringLiteral("Unsupported key type. Frame might be corrupted."));
            }
        }
        // The key kind is valid here, but the text claims 5 bytes and only 3 follow, so the error
        // is the range error and not the one for an unsupported kind.
        const QByteArray cutBytes = hex("0105414243");
        BoxBinaryReader cut(cutBytes, registry);
        EXPECT_THROW(cut.readKey(), BoxRangeError);
    }

    TEST_F(BoxEncodingTest, FramesCarryTheirLengthAndTheStandardCrc32)
    {
        EXPECT_EQ(frameChecksum("123456789"), 0xCBF43926u); // the CRC-32/ISO-HDLC check value

        const QByteArray frame = encodeFrame(QStringLiteral("k"), BoxValue(true), registry);
        // The length counts the whole frame, itself and the checksum included: 4 + 3 for the key +
        // 2 for the value + 4 = 13 = 0x0d.
        EXPECT_EQ(frame.left(9).toHex(), QByteArray("0d00000001016b0301"));
        EXPECT_EQ(frame.size(), 13);
        // The checksum covers everything before it, the length field too, so a damaged length is
        // also caught.
        const quint32 crc = frameChecksum(frame.left(9));
        EXPECT_EQ(frame.right(4), QByteArray(reinterpret_cast<const char*>(&crc), 4));

        // A deletion is a frame that ends after its key: 4 + 5 + 4 = 13 bytes. This differs from
        // storing null, which would add the type byte 00.
        const QByteArray deletion = encodeFrame(quint32(5), std::nullopt, registry);
        EXPECT_EQ(deletion.size(), 13);
        EXPECT_EQ(deletion.left(9).toHex(),
            QByteArray("0d000000"
                       "0005000000"));
    }

    TEST_F(BoxEncodingTest, ReplayStopsAtTheFirstUnusableFrame)
    {
        const QByteArray a = encodeFrame(QStringLiteral("a"), BoxValue(qint64(1)), registry);
        const QByteArray b = encodeFrame(QStringLiteral("b"), BoxValue(qint64(2)), registry);
        const QByteArray del = encodeFrame(QStringLiteral("a"), std::nullopt, registry);
        QByteArray badChecksum = b;
        badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 0x01);
        QByteArray lengthTooSmall = b;
        // Frame b is 4 + 3 + 9 + 4 = 20 bytes long, so the upper three length bytes are zero and
        // changing the first one sets the whole length.
        lengthTooSmall[0] = 7;
        QByteArray lengthTooLarge = b;
        lengthTooLarge[0] = char(b.size() + 1);

        struct Case {
            const char* name;
            QByteArray bytes;
            qint64 usable;
            int frames;
        };
        // The usable count is the length of the good prefix, which is where a log could be cut.
        // With frames of 20, 20 and 11 bytes the full log gives 51. In the checksum case the last
        // frame is intact but still not handed over, because nothing after the first bad frame
        // counts.
        const Case cases[] = {
            {"empty", QByteArray(), 0, 0},
            {"all usable", a + b + del, a.size() + b.size() + del.size(), 3},
            {"three stray bytes", a + QByteArray(3, '\0'), a.size(), 1},
            {"last frame lacks its final byte", a + b.chopped(1), a.size(), 1},
            {"bad checksum in the middle", a + badChecksum + b, a.size(), 1},
            {"length below 8", a + lengthTooSmall, a.size(), 1},
            {"length beyond the end", a + lengthTooLarge, a.size(), 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            int frames = 0;
            EXPECT_EQ(replayFrames(c.bytes, registry, [&](BoxFrame&&) { ++frames; }), c.usable);
            EXPECT_EQ(frames, c.frames);
        }
    }

    TEST_F(BoxEncodingTest, ReplayHandsOverKeysValuesOffsetsAndDeletions)
    {
        const QByteArray a = encodeFrame(QStringLiteral("a"), BoxValue(QStringLiteral("x")), registry);
        const QByteArray del = encodeFrame(QStringLiteral("a"), std::nullopt, registry);
        std::vector<BoxFrame> frames;
        // The joined buffer is a temporary that is gone after this statement, so the frames kept
        // in the vector must own their keys and values.
        replayFrames(a + del, registry, [&](BoxFrame&& frame) { frames.push_back(std::move(frame)); });
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].key, BoxKey(QStringLiteral("a")));
        EXPECT_EQ(std::get<QString>(*frames[0].value), QStringLiteral("x"));
        EXPECT_EQ(frames[0].offset, 0);
        EXPECT_EQ(frames[0].length, a.size());
        EXPECT_FALSE(frames[1].value.has_value());
        EXPECT_EQ(frames[1].offset, a.size());
    }

} // namespace
} // namespace korvane::boxstore
