/*
 * Checks a firmware image by walking its tags from the first byte to the end tag, and words the
 * fault it finds. Each step reads a tag and its length, tests them against the bytes left and the
 * allowed order, then jumps over the payload without looking into it. The walk stops at the first
 * fault, so a result names one problem even if there are more. No fault is reported only when an
 * end tag with a matching CRC closes the image exactly.
 */
#include "app/features/dfu/domain/gbl_image.h"

#include "app/ota_updater/firmware_source.h"

#include <QFile>

#include <zlib.h>

#include <cstdint>

namespace korvane {

namespace {

    constexpr std::uint32_t kHeaderTag = 0x03A617EB;
    constexpr std::uint32_t kEndTag = 0xFC0404FC;
    // Four bytes of tag followed by four bytes of payload length; the length does not count these
    // eight.
    constexpr qsizetype kTagHeaderSize = 8;

    // The place of a known tag in an image (tags never go back to an earlier place); -1 for a tag
    // the loader passes over.
    int placeOf(std::uint32_t tag)
    {
        switch (tag) {
        case kHeaderTag:
            return 0;
        case 0xF30B0BF3: // certificate
            return 1;
        case 0xFA0606FA: // encryption set-up
            return 2;
        // Tags that share a place may follow one another in any order and repeat.
        case 0xF40A0AF4: // application
        case 0xF50909F5: // bootloader
        case 0x5EA617EB: // secure element upgrade
            return 3;
        case 0xFE0101FE: // program data
        case 0xFD0505FD: // program data, LZ4
        case 0xFD0707FD: // program data, LZMA
        case 0xF90707F9: // encrypted program data
        case 0xF60808F6: // metadata
            return 4;
        case 0xF70A0AF7: // signature
            return 5;
        case kEndTag:
            return 6;
        default:
            return -1;
        }
    }

    // Builds the value from the highest byte down, so the bytes EB 17 A6 03 give 0x03A617EB. The
    // caller must make sure that four bytes are there from `at` on.
    std::uint32_t readLe32(const QByteArray& bytes, qsizetype at)
    {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i) {
            value = (value << 8) | std::uint8_t(bytes.at(at + i));
        }
        return value;
    }

} // namespace

std::optional<GblFault> findGblFault(const QByteArray& image)
{
    if (image.isEmpty()) {
        return GblFault{GblProblem::empty};
    }
    qsizetype at = 0;
    int place = -1;
    while (at < image.size()) {
        if (image.size() - at < kTagHeaderSize) {
            return GblFault{GblProblem::truncatedTagHeader};
        }
        const std::uint32_t tag = readLe32(image, at);
        const std::uint32_t length = readLe32(image, at + 4);
        // Tested before the length, so that a file of another kind is reported as lacking the
        // header tag and not as having a tag that runs past the end.
        if (at == 0 && tag != kHeaderTag) {
            return GblFault{GblProblem::noHeaderTag};
        }
        // The length is compared with the bytes left instead of being added to the position, so a
        // huge value cannot overflow. In a 20-byte image the first tag leaves 12 bytes: a length
        // of 12 passes, 13 is a fault.
        if (quint64(length) > quint64(image.size() - at - kTagHeaderSize)) {
            return GblFault{GblProblem::tagPastEnd, tag};
        }
        if (const int tagPlace = placeOf(tag); tagPlace >= 0) {
            // An equal place is allowed, so program data may come in several tags. A second header
            // would pass that test directly after the first one, both having place 0, hence the
            // extra condition.
            if (tagPlace < place || (tag == kHeaderTag && at != 0)) {
                return GblFault{GblProblem::tagOutOfOrder, tag};
            }
            place = tagPlace;
        }
        if (tag == kHeaderTag && length != 8) {
            return GblFault{GblProblem::headerLength};
        }
        if (tag == kEndTag) {
            if (length != 4) {
                return GblFault{GblProblem::endLength};
            }
            // The CRC covers everything from the start of the image through the end tag's own
            // eight header bytes, and the stored value follows. The two length checks above
            // guarantee that its four bytes can be read.
            const qsizetype covered = at + kTagHeaderSize;
            const auto crc
                = std::uint32_t(::crc32_z(0, reinterpret_cast<const Bytef*>(image.constData()), size_t(covered)));
            if (readLe32(image, covered) != crc) {
                return GblFault{GblProblem::crcMismatch};
            }
            // With a 16-byte header tag followed directly by the end tag, `covered` is 24 and the
            // image must be 28 bytes long.
            if (covered + 4 != image.size()) {
                return GblFault{GblProblem::dataAfterEnd};
            }
            return std::nullopt;
        }
        // Moves on by at least eight bytes even for an empty payload, so the loop ends, and the
        // check above keeps the position within the image.
        at += kTagHeaderSize + qsizetype(length);
    }
    // Reached when the last tag ends exactly at the end of the image without being an end tag.
    return GblFault{GblProblem::noEndTag};
}

// A file that cannot be read throws, while a file that was read but is unusable gives a fault;
// callers have to handle both.
std::optional<GblFault> findGblFaultInFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FirmwareFileError(
            QStringLiteral("Cannot read firmware file \"%1\": %2").arg(path, file.errorString()).toStdString());
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so without this check a failed read would
    // look like a damaged image.
    if (file.error() != QFileDevice::NoError) {
        throw FirmwareFileError(
            QStringLiteral("Cannot read firmware file \"%1\": %2").arg(path, file.errorString()).toStdString());
    }
    return findGblFault(bytes);
}

QString gblProblemKey(GblProblem problem)
{
    switch (problem) {
    case GblProblem::empty:
        return QStringLiteral("empty");
    case GblProblem::truncatedTagHeader:
        return QStringLiteral("truncatedTagHeader");
    case GblProblem::noHeaderTag:
        return QStringLiteral("noHeaderTag");
    case GblProblem::tagPastEnd:
        return QStringLiteral("tagPastEnd");
    case GblProblem::tagOutOfOrder:
        return QStringLiteral("tagOutOfOrder");
    case GblProblem::headerLength:
        return QStringLiteral("headerLength");
    case GblProblem::endLength:
        return QStringLiteral("endLength");
    case GblProblem::crcMismatch:
        return QStringLiteral("crcMismatch");
    case GblProblem::dataAfterEnd:
        return QStringLiteral("dataAfterEnd");
    case GblProblem::noEndTag:
        return QStringLiteral("noEndTag");
    }
    return {};
}

QString describeGblFault(const GblFault& fault)
{
    // Pads to eight digits and puts only the digits in upper case, as in 0x03A617EB. Just the two
    // texts about a particular tag use it.
    const QString tag = QStringLiteral("0x") + QStringLiteral("%1").arg(fault.tag, 8, 16, QLatin1Char('0')).toUpper();
    switch (fault.problem) {
    case GblProblem::empty:
        return QStringLiteral("the image is empty");
    case GblProblem::truncatedTagHeader:
        return QStringLiteral("the image ends inside a tag header");
    case GblProblem::noHeaderTag:
        return QStringLiteral("the image does not start with a header tag");
    case GblProblem::tagPastEnd:
        return QStringLiteral("tag %1 runs past the end of the image").arg(tag);
    case GblProblem::tagOutOfOrder:
        return QStringLiteral("tag %1 is out of order").arg(tag);
    case GblProblem::headerLength:
        return QStringLiteral("the header tag has a wrong length");
    case GblProblem::endLength:
        return QStringLiteral("the end tag has a wrong length");
    case GblProblem::crcMismatch:
        return QStringLiteral("the image's CRC does not match");
    case GblProblem::dataAfterEnd:
        return QStringLiteral("data follows the end tag");
    case GblProblem::noEndTag:
        return QStringLiteral("the image has no end tag");
    }
    return {};
}

} // namespace korvane
