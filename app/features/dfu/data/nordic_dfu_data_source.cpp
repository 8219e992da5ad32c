#include "app/features/dfu/data/nordic_dfu_data_source.h"

#include "platform/nordic_dfu/dfu_package.h"

#include <QDebug>

#include <algorithm>

namespace korvane {

namespace {

    // The firmware size of each part of the package, in the order they are sent; none when the
    // package cannot be read (the client then refuses it itself).
    QList<qint64> partSizes(const QString& filePath)
    {
        QList<qint64> sizes;
        try {
            // the package is kept in a variable: a range over a member of a temporary would read
            // a destroyed package
            const DfuPackage package = DfuPackage::fromFile(filePath);
            for (const DfuImage& image : package.images()) {
                sizes.append(image.firmware.size());
            }
        } catch (const std::exception&) {
            sizes.clear();
        }
        return sizes;
    }

} // namespace

int NordicDfuDataSource::wholePercent(const QList<qint64>& sizes, int part, int partPercent)
{
    const int index = part - 1;
    qint64 total = 0;
    for (const qint64 size : sizes) {
        total += size;
    }
    if (index < 0 || index >= sizes.size() || total <= 0) {
        return partPercent;
    }
    qint64 before = 0;
    for (int i = 0; i < index; ++i) {
        before += sizes.at(i);
    }
    const qint64 done = before + sizes.at(index) * std::clamp(partPercent, 0, 100) / 100;
    return int(done * 100 / total);
}

QCoro::Task<> NordicDfuDataSource::startDfu(BlePeripheral peripheral, QString filePath)
{
    m_lastPercent = 0;
    m_part = 1;
    m_parts = 1;
    NordicDfuOptions options;
    options.enableUnsafeExperimentalButtonlessServiceInSecureDfu = true;

    // the callbacks keep this data source alive until the update's outcome
    auto self = shared_from_this();
    const QList<qint64> sizes = partSizes(filePath);
    NordicDfuCallbacks callbacks;
    // the client counts each part from 0 to 100 %: the reports give the whole update's percent
    // (each part weighed by its firmware size) and the part being sent
    callbacks.onProgressChanged = [self, sizes](const QString&, int percent, double, double, int part, int parts) {
        qDebug().noquote() << QStringLiteral("DFU progress: %1% (part %2 of %3)").arg(percent).arg(part).arg(parts);
        self->m_lastPercent = wholePercent(sizes, part, percent);
        self->m_part = part;
        self->m_parts = parts;
        self->m_progress->publish(
            {DFUState::uploading, self->m_lastPercent, std::nullopt, std::nullopt, self->m_part, self->m_parts});
    };
    callbacks.onDfuCompleted = [self](const QString&) { self->finish(DFUState::completed); };
    callbacks.onDfuAborted = [self](const QString&) { self->finish(DFUState::failed, DfuFailureReason::aborted); };
    // the client's error number and message stay in the debug log; its type gives the reason
    callbacks.onError = [self](const QString& address, int error, int errorType, const QString& message) {
        qDebug().noquote() << QStringLiteral("DFU error on %1: %2 (error %3, type %4)")
                                  .arg(address, message)
                                  .arg(error)
                                  .arg(errorType);
        self->finish(DFUState::failed, reasonFor(errorType));
    };
    // a stop request aborts the client's update (it leaves the device's bootloader first)
    QObject::connect(m_progress.get(), &DfuProgressChannel::stopRequested, m_progress.get(),
        [client = m_client] { client->abort(); });
    m_client->start(peripheral.remoteId, filePath, options, std::move(callbacks));
    if (m_progress->isStopRequested()) {
        m_client->abort();
    }
    co_return;
}

DfuFailureReason NordicDfuDataSource::reasonFor(int errorType)
{
    switch (NordicDfuErrorType(errorType)) {
    case NordicDfuErrorType::package:
        return DfuFailureReason::package;
    case NordicDfuErrorType::connection:
        return DfuFailureReason::connection;
    case NordicDfuErrorType::bootloader:
        return DfuFailureReason::bootloader;
    case NordicDfuErrorType::timeout:
        return DfuFailureReason::timeout;
    case NordicDfuErrorType::remote:
        return DfuFailureReason::refused;
    case NordicDfuErrorType::checksum:
        return DfuFailureReason::checksum;
    case NordicDfuErrorType::protocol:
        return DfuFailureReason::protocol;
    case NordicDfuErrorType::internal:
        break;
    }
    return DfuFailureReason::other;
}

void NordicDfuDataSource::finish(DFUState state, std::optional<DfuFailureReason> reason)
{
    m_progress->publish({state, m_lastPercent, std::nullopt, reason, m_part, m_parts});
    m_progress->close();
}

} // namespace korvane
