#pragma once

#include "platform/nordic_dfu/dfu_package.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace korvane::test {

// Firmware-like bytes of a given size (a repeatable pattern that differs per seed).
QByteArray patternBytes(qsizetype size, quint32 seed = 1);

// A Secure DFU init packet (protocol-buffer wire format) declaring the image's sizes and the
// SHA-256 of its firmware.
QByteArray initPacketFor(
    DfuImageKind kind, const QByteArray& firmware, qint64 softdeviceSize = 0, qint64 bootloaderSize = 0);

// One tag of a Silicon Labs OTA image (.gbl): its id and its payload.
struct GblTag {
    quint32 id = 0;
    QByteArray payload;
};
inline constexpr quint32 kGblHeaderTag = 0x03A617EB;
inline constexpr quint32 kGblApplicationTag = 0xF40A0AF4;
inline constexpr quint32 kGblProgramDataTag = 0xFE0101FE;
inline constexpr quint32 kGblEndTag = 0xFC0404FC;
// The tags as an image (id and length little-endian, then the payload), followed, with
// `endTag`, by an end tag carrying the CRC-32 of everything before its value.
QByteArray gblBytes(const QList<GblTag>& tags, bool endTag = true);
// The header tag of a plain image; the application tag; a program data tag at flash address 0.
GblTag gblHeader();
GblTag gblApplication();
GblTag gblProgramData(const QByteArray& data);
// A good image of exactly `size` bytes (at least 40): header, program data of pattern bytes, end.
QByteArray gblImage(qsizetype size, quint32 seed = 1);

// Writes a .zip with the given entries (name, content); gives its path.
QString writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries);
QString writeFile(const QString& path, const QByteArray& bytes);

// A package as the project builds it: manifest.json plus init packet and firmware per image.
struct PackageFixture {
    QString path;
    QList<DfuImage> images; // in the order they are sent
};
PackageFixture writeApplicationPackage(const QString& path, qsizetype firmwareSize, quint32 seed = 1);
// softdevice and bootloader as one image, then the application
PackageFixture writeFullPackage(
    const QString& path, qsizetype softdeviceSize, qsizetype bootloaderSize, qsizetype applicationSize);

} // namespace korvane::test
