#pragma once

#include "app/features/device/data/hw_definitions/hw_definitions.h"

#include <qcoro/qcorotask.h>

namespace korvane {

// Reads the hardware list from the application's assets.
class LocalHWDefenitionsDataSource {
public:
    static constexpr const char* kAssetPath = ":/assets/devices_config.json";

    explicit LocalHWDefenitionsDataSource(QString assetPath = QString::fromLatin1(kAssetPath))
        : m_assetPath(std::move(assetPath))
    {
    }

    // Throws HwDefinitionsFormatError when the asset is missing, unreadable or malformed.
    QCoro::Task<QList<HWDefinition>> load() const;

private:
    QString m_assetPath;
};

} // namespace korvane
