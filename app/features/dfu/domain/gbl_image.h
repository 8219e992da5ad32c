#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace korvane {

// What makes a file no usable Silicon Labs OTA image (.gbl), as the device's loader judges it.
enum class GblProblem {
    empty, // the file holds nothing
    truncatedTagHeader, // the file ends inside a tag's id and length
    noHeaderTag, // the first tag is not the header tag
    tagPastEnd, // a tag's length runs past the end of the file
    tagOutOfOrder, // a known tag comes after one that must follow it (or a second header tag)
    headerLength, // the header tag's payload is not 8 bytes
    endLength, // the end tag's payload is not 4 bytes
    crcMismatch, // the end tag's CRC-32 is not that of the bytes before it
    dataAfterEnd, // bytes follow the end tag
    noEndTag, // the tags end without an end tag
};

// One problem of an image, with the tag it concerns where there is one (tagPastEnd, tagOutOfOrder).
struct GblFault {
    GblProblem problem = GblProblem::empty;
    quint32 tag = 0;

    bool operator==(const GblFault&) const = default;
};

// Checks an image as the OTA loader does before it takes it: a sequence of tags (32-bit
// little-endian id and payload length, then the payload), the header tag first, the known tags in
// their order (certificate, encryption set-up, application / bootloader / secure element, program
// data and metadata, signature), the end tag last, carrying the CRC-32 of every byte before its
// value, and nothing after it. Tags the loader does not know are passed over. None: the image is
// good.
std::optional<GblFault> findGblFault(const QByteArray& image);
// The same for the file at `path`; throws FirmwareFileError when it cannot be read.
std::optional<GblFault> findGblFaultInFile(const QString& path);

// "empty", "crcMismatch", …: the key the firmware page words the problem by.
QString gblProblemKey(GblProblem problem);
// The problem in English, for logs and the command line ("the image's CRC does not match",
// "tag 0xF40A0AF4 is out of order").
QString describeGblFault(const GblFault& fault);

} // namespace korvane
