/*
 * Reads the whole asset, decodes it as UTF-8 and passes the text to the parser. An asset that
 * cannot be opened and malformed text both reach the awaiting caller as HwDefinitionsFormatError.
 */
#include "app/features/device/data/hw_definitions/local_hw_definitions_data_source.h"

#include <QFile>

namespace korvane {

QCoro::Task<QList<HWDefinition>> LocalHWDefenitionsDataSource::load() const
{
    QFile file(m_assetPath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw HwDefinitionsFormatError(QStringLiteral("Cannot read the devices configuration %1: %2")
                                           .arg(m_assetPath, file.errorString())
                                           .toStdString());
    }
    const QString text = QString::fromUtf8(file.readAll());
    co_return hwDefenitionsFromString(text);
}

} // namespace korvane
