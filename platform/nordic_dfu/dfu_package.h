#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

namespace korvane {

// The image kinds a DFU package can carry, in the order they are sent.
enum class DfuImageKind { SoftdeviceBootloader, Softdevice, Bootloader, Application };

// "softdevice_bootloader", "softdevice", "bootloader", "application": the manifest keys.
QString dfuImageKindKey(DfuImageKind kind);

// One image of a package: its init packet (the signed command object) and its firmware.
struct DfuImage {
    DfuImageKind kind = DfuImageKind::Application;
    QByteArray initPacket;
    QByteArray firmware;
};

// Upper bounds for what a package may hold; anything larger is refused before it is read.
struct DfuPackageLimits {
    qint64 maxPackageBytes = 32 * 1024 * 1024;
    qint64 maxManifestBytes = 64 * 1024;
    qint64 maxInitPacketBytes = 64 * 1024;
    qint64 maxFirmwareBytes = 16 * 1024 * 1024;
    qint64 maxEntries = 256;
};

// The package could not be used; the message says why.
class DfuPackageError : public std::runtime_error {
public:
    explicit DfuPackageError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// A Secure DFU package: a ".zip" archive with "manifest.json" naming, for each image kind,
// its firmware ("bin_file") and init packet ("dat_file").
class DfuPackage {
public:
    // Throw DfuPackageError when the package cannot be read or is malformed.
    static DfuPackage fromFile(const QString& path, const DfuPackageLimits& limits = {});
    static DfuPackage fromBytes(const QByteArray& zipBytes, const DfuPackageLimits& limits = {});

    // the images in the order they are sent: softdevice and bootloader first, the application last
    const QList<DfuImage>& images() const { return m_images; }
    qint64 totalFirmwareBytes() const;

private:
    QList<DfuImage> m_images;
};

} // namespace korvane
