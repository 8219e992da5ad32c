/*
 * Packet data is turned into display rows, and those rows into clipboard text, so the text check
 * reuses the rows checked just before it. One row stands for one company id within a packet.
 */
#include "app/pages/home/raw_advertisement.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    TEST(RawAdvertisement, RowsAndClipboardTextPerPacketAndCompany)
    {
        RawAdvertisementData data;
        // A packet that is set but holds no entries still gives a row, with empty company and
        // data, which the text words as "no manufacturer data". The unset `unspecified` gives no
        // row.
        data.scanResponse = QMap<std::uint16_t, QByteArray>{};
        data.advertisement = QMap<std::uint16_t, QByteArray>{
            {0x4C, QByteArray::fromHex("0215e2c5")}, {0x0059, QByteArray::fromHex("4b56010aff")}};
        const QList<RawAdvertisementRow> rows = rawAdvertisementRows(data);
        const QList<RawAdvertisementRow> expected{
            {QStringLiteral("advertisement"), QStringLiteral("0x004C"), QStringLiteral("02 15 E2 C5")},
            {QStringLiteral("advertisement"), QStringLiteral("0x0059"), QStringLiteral("4B 56 01 0A FF")},
            {QStringLiteral("scanResponse"), QString(), QString()},
        };
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(rawAdvertisementText(rows),
            QStringLiteral("advertisement 0x004C: 02 15 E2 C5\nadvertisement 0x0059: 4B 56 01 0A FF\n"
                           "scan response: no manufacturer data"));

        RawAdvertisementData merged;
        // A single row ends without a newline, since line breaks stand between rows.
        merged.unspecified = QMap<std::uint16_t, QByteArray>{{0xFFFF, QByteArray::fromHex("00")}};
        EXPECT_EQ(rawAdvertisementText(rawAdvertisementRows(merged)), QStringLiteral("advertising data 0xFFFF: 00"));
        EXPECT_TRUE(rawAdvertisementRows(RawAdvertisementData{}).isEmpty());
    }

} // namespace
} // namespace korvane
