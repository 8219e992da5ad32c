/*
 * Turns a firmware .zip into a checked list of images in memory. fromFile reads the file within a
 * size limit and hands the bytes to fromBytes, which opens them as an archive, parses
 * manifest.json and reads the two files named for each image kind it finds. A defect found on the
 * way ends in a DfuPackageError, so a caller gets a complete package or none. Entry sizes are
 * checked both before and during reading, since a header may be absent or wrong.
 */
#include "platform/nordic_dfu/dfu_package.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <zip.h>

#include <array>
#include <memory>

namespace korvane {

namespace {

    // fromBytes walks this array rather than the manifest, so the manifest's own order does not
    // affect the order of the images.
    constexpr std::array kKindsInSendOrder{DfuImageKind::SoftdeviceBootloader, DfuImageKind::Softdevice,
        DfuImageKind::Bootloader, DfuImageKind::Application};

    struct ArchiveCloser {
        // The archive is opened read-only, so it is dropped without writing anything back.
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };
    struct EntryCloser {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };
    using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
    using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

    Archive openArchive(const QByteArray& bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The zero tells libzip not to take ownership of the buffer: it reads straight from
        // `bytes`, which must stay alive and unchanged as long as the archive is open. fromBytes
        // keeps to this by using the archive within one call.
        zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source == nullptr) {
            zip_error_fini(&error);
            throw DfuPackageError(QStringLiteral("The firmware package cannot be read"));
        }
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (archive == nullptr) {
            // A failed open leaves the source with the caller, while a successful one hands it to
            // the archive, which then frees it.
            zip_source_free(source);
            // The text belongs to the error object, so it is copied before zip_error_fini frees
            // it.
            const QString reason = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            throw DfuPackageError(QStringLiteral("The firmware package is not a valid .zip archive (%1)").arg(reason));
        }
        zip_error_fini(&error);
        return Archive(archive);
    }

    // Reads one entry completely, refusing entries above `limit` bytes whatever their header says.
    QByteArray readEntry(zip_t* archive, const QString& name, qint64 limit, const QString& what)
    {
        const QByteArray encodedName = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (name.isEmpty() || zip_stat(archive, encodedName.constData(), 0, &stat) != 0) {
            throw DfuPackageError(QStringLiteral("The firmware package has no file \"%1\" (%2)").arg(name, what));
        }
        // The size is checked here when the archive states one; the loop below counts the real
        // bytes as well.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(limit)) {
            throw DfuPackageError(
                QStringLiteral("The file \"%1\" (%2) of the firmware package is too large: %3 bytes, at most %4")
                    .arg(name, what)
                    .arg(stat.size)
                    .arg(limit));
        }
        Entry entry(zip_fopen(archive, encodedName.constData(), 0));
        if (!entry) {
            throw DfuPackageError(QStringLiteral("The file \"%1\" (%2) of the firmware package cannot be opened: %3")
                                      .arg(name, what, QString::fromUtf8(zip_strerror(archive))));
        }
        QByteArray content;
        std::array<char, 16 * 1024> buffer{};
        while (true) {
            const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (read < 0) {
                throw DfuPackageError(QStringLiteral("The file \"%1\" (%2) of the firmware package is damaged: %3")
                                          .arg(name, what, QString::fromUtf8(zip_file_strerror(entry.get()))));
            }
            if (read == 0) {
                break;
            }
            // Checked before appending, so the content never grows past the limit: with a limit of
            // 65536, four full chunks of 16384 are accepted and one further byte is refused.
            if (content.size() + read > limit) {
                throw DfuPackageError(
                    QStringLiteral("The file \"%1\" (%2) of the firmware package is too large: more than %3 bytes")
                        .arg(name, what)
                        .arg(limit));
            }
            content.append(buffer.data(), qsizetype(read));
        }
        return content;
    }

    // A missing key, a value of another type and an empty string end in the same error; value()
    // gives an undefined value for a missing key, and that is no string.
    QString stringField(const QJsonObject& object, const char* key, const QString& kindKey)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString() || value.toString().isEmpty()) {
            throw DfuPackageError(
                QStringLiteral("The manifest entry \"%1\" has no \"%2\"").arg(kindKey, QLatin1String(key)));
        }
        return value.toString();
    }

} // namespace

// Gives the text used both to look a kind up in the manifest and to name it in error messages; a
// value outside the enumeration gives an empty string.
QString dfuImageKindKey(DfuImageKind kind)
{
    switch (kind) {
    case DfuImageKind::SoftdeviceBootloader:
        return QStringLiteral("softdevice_bootloader");
    case DfuImageKind::Softdevice:
        return QStringLiteral("softdevice");
    case DfuImageKind::Bootloader:
        return QStringLiteral("bootloader");
    case DfuImageKind::Application:
        return QStringLiteral("application");
    }
    return {};
}

DfuPackage DfuPackage::fromFile(const QString& path, const DfuPackageLimits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw DfuPackageError(
            QStringLiteral("The firmware package \"%1\" cannot be opened: %2").arg(path, file.errorString()));
    }
    if (file.size() > limits.maxPackageBytes) {
        throw DfuPackageError(QStringLiteral("The firmware package \"%1\" is too large: %2 bytes, at most %3")
                                  .arg(path)
                                  .arg(file.size())
                                  .arg(limits.maxPackageBytes));
    }
    // Asking for one byte beyond the limit bounds the memory used even if the file has grown since
    // the size check: a longer file yields limit + 1 bytes, which fromBytes refuses as too large.
    const QByteArray bytes = file.read(limits.maxPackageBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        throw DfuPackageError(
            QStringLiteral("The firmware package \"%1\" cannot be read: %2").arg(path, file.errorString()));
    }
    return fromBytes(bytes, limits);
}

DfuPackage DfuPackage::fromBytes(const QByteArray& zipBytes, const DfuPackageLimits& limits)
{
    if (zipBytes.size() > limits.maxPackageBytes) {
        throw DfuPackageError(QStringLiteral("The firmware package is too large: %1 bytes, at most %2")
                                  .arg(zipBytes.size())
                                  .arg(limits.maxPackageBytes));
    }
    if (zipBytes.isEmpty()) {
        throw DfuPackageError(QStringLiteral("The firmware package is empty"));
    }
    Archive archive = openArchive(zipBytes);
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    if (entries < 0 || entries > limits.maxEntries) {
        throw DfuPackageError(QStringLiteral("The firmware package has too many files: %1, at most %2")
                                  .arg(entries)
                                  .arg(limits.maxEntries));
    }

    const QByteArray manifestBytes = readEntry(
        archive.get(), QStringLiteral("manifest.json"), limits.maxManifestBytes, QStringLiteral("manifest"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(manifestBytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw DfuPackageError(QStringLiteral("The manifest of the firmware package is not valid JSON: %1 at offset %2")
                                  .arg(parseError.errorString())
                                  .arg(parseError.offset));
    }
    // object() of a document that holds an array gives an empty object, so this lookup simply
    // finds nothing and the test below reports it.
    const QJsonValue manifestValue = document.object().value(QStringLiteral("manifest"));
    if (!document.isObject() || !manifestValue.isObject()) {
        throw DfuPackageError(QStringLiteral("The manifest of the firmware package has no \"manifest\" object"));
    }
    const QJsonObject manifest = manifestValue.toObject();

    DfuPackage package;
    // Kinds absent from the manifest are skipped and unknown keys are not looked at. One defective
    // entry throws and so discards the images gathered before it.
    for (DfuImageKind kind : kKindsInSendOrder) {
        const QString key = dfuImageKindKey(kind);
        if (!manifest.contains(key)) {
            continue;
        }
        const QJsonValue entryValue = manifest.value(key);
        if (!entryValue.isObject()) {
            throw DfuPackageError(QStringLiteral("The manifest entry \"%1\" is not an object").arg(key));
        }
        const QJsonObject entry = entryValue.toObject();
        DfuImage image;
        image.kind = kind;
        image.initPacket = readEntry(archive.get(), stringField(entry, "dat_file", key), limits.maxInitPacketBytes,
            key + QStringLiteral(" init packet"));
        image.firmware = readEntry(archive.get(), stringField(entry, "bin_file", key), limits.maxFirmwareBytes,
            key + QStringLiteral(" firmware"));
        // An archive entry of zero bytes reads without error, so emptiness is tested here.
        if (image.initPacket.isEmpty()) {
            throw DfuPackageError(QStringLiteral("The init packet of \"%1\" is empty").arg(key));
        }
        if (image.firmware.isEmpty()) {
            throw DfuPackageError(QStringLiteral("The firmware of \"%1\" is empty").arg(key));
        }
        package.m_images.append(std::move(image));
    }
    if (package.m_images.isEmpty()) {
        throw DfuPackageError(QStringLiteral("The manifest of the firmware package names no image "
                                             "(application, bootloader, softdevice or softdevice_bootloader)"));
    }
    return package;
}

// Counts firmware alone; init packets are left out.
qint64 DfuPackage::totalFirmwareBytes() const
{
    qint64 total = 0;
    for (const DfuImage& image : m_images) {
        total += image.firmware.size();
    }
    return total;
}

} // namespace korvane
