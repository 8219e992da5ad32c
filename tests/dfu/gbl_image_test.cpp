/*
 * Builds firmware images byte by byte, intact and broken, and runs each through findGblFault and
 * through checkGblImage, the loader check of the simulated radio. Both must agree on whether the
 * image passes, and for a refused one the description of the fault must equal the loader's text.
 * An image that passes yields an empty optional from either side.
 */
#include "app/features/dfu/domain/gbl_image.h"
#include "platform/ble/simulated/profiles/firmware_profiles.h"
#include "tests/dfu/support/dfu_fixtures.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

namespace {

// Takes the lowest byte first by shifting 0, 8, 16 and 24 bits, so 100 becomes 64 00 00 00. The
// hand-built tags below need this for their tag and length fields.
QByteArray le32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

} // namespace

// The check before an upload refuses exactly the images the loader refuses, each with what is
// wrong with it: the header tag first, the known tags in their order (unknown ones passed over),
// the end tag last with the CRC-32 of everything before its value, nothing after it.
TEST(GblImage, RefusesWhatTheLoaderRefusesWithTheReason)
{
    const quint32 certificate = 0xF30B0BF3;
    const quint32 signature = 0xF70A0AF7;
    const quint32 unknown = 0x12345678;
    QByteArray flipped = gblImage(200);
    // Toggles one bit and keeps the size, so the tag layout still parses and only the CRC-32 can
    // expose the change.
    flipped[60] = char(flipped.at(60) ^ 0x40);
    QByteArray wrongHeaderLength = gblBytes({{kGblHeaderTag, le32(0x03000000)}, gblProgramData("abc")});
    // The false leaves off the end tag so that a tag can be appended by hand. It announces 100
    // bytes, but only 10 follow.
    QByteArray pastEnd = gblBytes({gblHeader()}, false) + le32(kGblProgramDataTag) + le32(100) + QByteArray(10, 'x');
    QByteArray wrongEndLength = gblBytes({gblHeader()}, false) + le32(kGblEndTag) + le32(2) + QByteArray(2, '\0');

    struct Case {
        const char* name;
        QByteArray image;
        // Empty when the image must pass. Where a fault names a tag, that tag is compared too.
        std::optional<GblFault> fault;
    };
    const QList<Case> cases = {
        {"a plain image", gblImage(300), std::nullopt},
        {"application, program data, unknown tag, signature",
            gblBytes({gblHeader(), gblApplication(), gblProgramData("abc"), {unknown, "?"}, {signature, "sig"}}),
            std::nullopt},
        {"certificate before the application", gblBytes({gblHeader(), {certificate, "c"}, gblApplication()}),
            std::nullopt},
        {"empty", QByteArray(), GblFault{GblProblem::empty}},
        {"cut inside a tag header", gblBytes({gblHeader()}, false) + "abc", GblFault{GblProblem::truncatedTagHeader}},
        {"no header tag first", gblBytes({gblProgramData("abc")}), GblFault{GblProblem::noHeaderTag}},
        {"random bytes", patternBytes(3000, 9), GblFault{GblProblem::noHeaderTag}},
        {"a tag running past the end", pastEnd, GblFault{GblProblem::tagPastEnd, kGblProgramDataTag}},
        {"application after program data", gblBytes({gblHeader(), gblProgramData("abc"), gblApplication()}),
            GblFault{GblProblem::tagOutOfOrder, kGblApplicationTag}},
        {"a second header tag", gblBytes({gblHeader(), gblHeader()}),
            GblFault{GblProblem::tagOutOfOrder, kGblHeaderTag}},
        {"a header tag of 4 bytes", wrongHeaderLength, GblFault{GblProblem::headerLength}},
        {"an end tag of 2 bytes", wrongEndLength, GblFault{GblProblem::endLength}},
        {"one bit flipped", flipped, GblFault{GblProblem::crcMismatch}},
        {"bytes after the end tag", gblImage(100) + "x", GblFault{GblProblem::dataAfterEnd}},
        {"no end tag", gblBytes({gblHeader(), gblProgramData("abc")}, false), GblFault{GblProblem::noEndTag}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<GblFault> fault = findGblFault(c.image);
        EXPECT_EQ(fault, c.fault) << (fault ? describeGblFault(*fault).toStdString() : "accepted");
        // the demo radio's loader judges the same image alike, for the same reason
        const std::optional<QString> loader = checkGblImage(c.image);
        EXPECT_EQ(loader.has_value(), fault.has_value()) << loader.value_or(QStringLiteral("accepted")).toStdString();
        // Both expectations above let the test go on after a failure, so either optional may be
        // empty here, and dereferencing an empty one is undefined.
        if (fault && loader) {
            EXPECT_EQ(describeGblFault(*fault), *loader);
        }
    }
}
