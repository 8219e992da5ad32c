/*
 * Builds the inputs of the update tests: repeatable byte patterns, GBL images, init packets and
 * zipped packages. The byte builders append to a QByteArray and depend only on their arguments, so
 * a test can build the same bytes again to compare. For a package, pattern bytes become the
 * firmware, initPacketFor describes and hashes them, and writePackage adds a manifest and passes
 * all entries to writeZip. The file writers throw std::runtime_error on failure.
 */
#include "tests/dfu/support/dfu_fixtures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <zip.h>
#include <zlib.h>

#include <stdexcept>

namespace korvane::test {

namespace {

    // Writes seven bits per byte, lowest first, with the top bit set while more follow: 0xFFFE
    // becomes FE FF 03. Zero still takes one byte.
    void appendVarint(QByteArray& out, quint64 value)
    {
        while (value >= 0x80) {
            out.append(char((value & 0x7F) | 0x80));
            value >>= 7;
        }
        out.append(char(value));
    }
    void appendVarintField(QByteArray& out, int number, quint64 value)
    {
        appendVarint(out, quint64(number) << 3);
        appendVarint(out, value);
    }
    // The low three bits of the key are the wire type, 2 for length-delimited, so field 8 has the
    // key 0x42. The length comes before the content, so a nested message must be complete before
    // it is added.
    void appendBytesField(QByteArray& out, int number, const QByteArray& bytes)
    {
        appendVarint(out, (quint64(number) << 3) | 2);
        appendVarint(out, quint64(bytes.size()));
        out.append(bytes);
    }

} // namespace

QByteArray patternBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The state wraps modulo 2^32, which is well defined for unsigned values. Each byte depends
    // only on the seed and its index, so a shorter pattern is a prefix of a longer one with the
    // same seed.
    quint32 state = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 16);
    }
    return bytes;
}

namespace {
    void appendLe32(QByteArray& out, quint32 value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            out.append(char((value >> shift) & 0xFF));
    }
    QByteArray le32(quint32 value)
    {
        QByteArray bytes;
        appendLe32(bytes, value);
        return bytes;
    }
} // namespace

QByteArray gblBytes(const QList<GblTag>& tags, bool endTag)
{
    QByteArray image;
    for (const GblTag& tag : tags) {
        appendLe32(image, tag.id);
        appendLe32(image, quint32(tag.payload.size()));
        image += tag.payload;
    }
    if (endTag) {
        appendLe32(image, kGblEndTag);
        appendLe32(image, 4);
        // The CRC is computed before its own bytes are appended, and by then the image includes
        // the end tag's id and length. For a 40-byte image it covers the first 36 bytes.
        appendLe32(image, quint32(crc32_z(0, reinterpret_cast<const Bytef*>(image.constData()), size_t(image.size()))));
    }
    return image;
}

GblTag gblHeader()
{
    return {kGblHeaderTag, le32(0x03000000) + le32(0)}; // version 3, plain
}

GblTag gblApplication()
{
    // type, version, capabilities, product id
    return {kGblApplicationTag, le32(0x20) + le32(1) + le32(0) + QByteArray(16, '\x5A')};
}

GblTag gblProgramData(const QByteArray& data) { return {kGblProgramDataTag, le32(0) + data}; }

QByteArray gblImage(qsizetype size, quint32 seed)
{
    // Each tag costs 8 bytes for id and length, plus a payload of 8, 4 and 4 here. A size of 244
    // leaves 204 pattern bytes, and 40 leaves none.
    constexpr qsizetype overhead = 16 + 12 + 12; // header, program data tag and address, end tag
    if (size < overhead)
        throw std::invalid_argument("a GBL image has at least 40 bytes");
    return gblBytes({gblHeader(), gblProgramData(patternBytes(size - overhead, seed))});
}

QByteArray initPacketFor(DfuImageKind kind, const QByteArray& firmware, qint64 softdeviceSize, qint64 bootloaderSize)
{
    // image types of the init command: 0 application... 1 softdevice, 2 bootloader, 3 softdevice+bootloader
    const int type = kind == DfuImageKind::Application ? 0
        : kind == DfuImageKind::Softdevice             ? 1
        : kind == DfuImageKind::Bootloader             ? 2
                                                       : 3;
    QByteArray hash;
    appendVarintField(hash, 1, 3); // SHA-256
    appendBytesField(hash, 2, QCryptographicHash::hash(firmware, QCryptographicHash::Sha256));
    QByteArray init;
    appendVarintField(init, 1, 1); // firmware version
    appendVarintField(init, 2, 52); // hardware version
    appendVarintField(init, 3, 0xFFFE); // any softdevice
    appendVarintField(init, 4, quint64(type));
    // A single image declares its own size and ignores the two size arguments. The combined image
    // uses them instead, so the caller must pass sizes that add up to the firmware's.
    if (kind == DfuImageKind::Application) {
        appendVarintField(init, 7, quint64(firmware.size()));
    } else if (kind == DfuImageKind::Softdevice) {
        appendVarintField(init, 5, quint64(firmware.size()));
    } else if (kind == DfuImageKind::Bootloader) {
        appendVarintField(init, 6, quint64(firmware.size()));
    } else {
        appendVarintField(init, 5, quint64(softdeviceSize));
        appendVarintField(init, 6, quint64(bootloaderSize));
    }
    appendBytesField(init, 8, hash);
    QByteArray command;
    appendVarintField(command, 1, 1); // init
    appendBytesField(command, 2, init);
    QByteArray packet;
    appendBytesField(packet, 1, command);
    return packet;
}

QString writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("cannot create the test package");
    for (const auto& [name, content] : entries) {
        // The final 0 tells libzip not to free the buffer, and it does not copy it either. The
        // content is read in zip_close, so the entries must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        // The archive takes over the source only when zip_file_add succeeds, so after a failure it
        // must be freed here.
        if (source == nullptr || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add to the test package");
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write the test package");
    }
    return path;
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write the test file");
    }
    return path;
}

static PackageFixture writePackage(const QString& path, const QList<DfuImage>& images)
{
    QJsonObject manifest;
    QList<QPair<QString, QByteArray>> entries;
    for (const DfuImage& image : images) {
        const QString key = dfuImageKindKey(image.kind);
        manifest.insert(key,
            QJsonObject{{QStringLiteral("bin_file"), key + QStringLiteral(".bin")},
                {QStringLiteral("dat_file"), key + QStringLiteral(".dat")}});
        entries.append({key + QStringLiteral(".bin"), image.firmware});
        entries.append({key + QStringLiteral(".dat"), image.initPacket});
    }
    // The manifest goes in last, when every image has its key, but is placed first in the archive.
    // QJsonObject sorts its keys, so the sending order survives only in the returned images.
    entries.prepend(
        {QStringLiteral("manifest.json"), QJsonDocument(QJsonObject{{QStringLiteral("manifest"), manifest}}).toJson()});
    writeZip(path, entries);
    return {path, images};
}

PackageFixture writeApplicationPackage(const QString& path, qsizetype firmwareSize, quint32 seed)
{
    const QByteArray firmware = patternBytes(firmwareSize, seed);
    return writePackage(
        path, {DfuImage{DfuImageKind::Application, initPacketFor(DfuImageKind::Application, firmware), firmware}});
}

PackageFixture writeFullPackage(
    const QString& path, qsizetype softdeviceSize, qsizetype bootloaderSize, qsizetype applicationSize)
{
    // The softdevice comes first and the bootloader follows in one block, hashed as a whole. Seeds
    // 7 and 8 keep the two images distinguishable.
    const QByteArray system = patternBytes(softdeviceSize + bootloaderSize, 7);
    const QByteArray application = patternBytes(applicationSize, 8);
    return writePackage(path,
        {
            DfuImage{DfuImageKind::SoftdeviceBootloader,
                initPacketFor(DfuImageKind::SoftdeviceBootloader, system, softdeviceSize, bootloaderSize), system},
            DfuImage{DfuImageKind::Application, initPacketFor(DfuImageKind::Application, application), application},
        });
}

} // namespace korvane::test
