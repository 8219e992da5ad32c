#include "app/features/dfu/data/nordic_dfu_data_source.h"

#include <QDebug>

namespace korvane {

QCoro::Task<> NordicDfuDataSource::startDfu(BlePeripheral peripheral, QString filePath)
{
    m_lastPercent = 0;
    NordicDfuOptions options;
    options.enableUnsafeExperimentalButtonlessServiceInSecureDfu = true;

    // the callbacks keep this data source alive until the update's outcome
    auto self = shared_from_this();
    NordicDfuCallbacks callbacks;
    callbacks.onProgressChanged = [self](const QString&, int percent, double, double, int, int) {
        qDebug().noquote() << QStringLiteral("DFU progress: %1%").arg(percent);
        self->m_lastPercent = percent;
        self->m_progress->publish({DFUState::uploading, percent, std::nullopt, std::nullopt});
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
    m_client->start(peripheral.remoteId, filePath, options, std::move(callbacks));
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
    m_progress->publish({state, m_lastPercent, std::nullopt, reason});
    m_progress->close();
}

} // namespace korvane
