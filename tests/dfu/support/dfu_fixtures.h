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
QByteArray initPacketFor(DfuImageKind kind, const QByteArray& firmware, qint64 softdeviceSize = 0,
                         qint64 bootloaderSize = 0);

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
PackageFixture writeFullPackage(const QString& path, qsizetype softdeviceSize, qsizetype bootloaderSize,
                                qsizetype applicationSize);

} // namespace korvane::test
