#pragma once

#include <QString>

namespace korvane {

// The update technique a device supports, decided from its GATT services.
enum class DfuType { ota, nordic, none };

inline QString dfuTypeName(DfuType type)
{
    switch (type) {
    case DfuType::ota:
        return QStringLiteral("ota");
    case DfuType::nordic:
        return QStringLiteral("nordic");
    case DfuType::none:
        return QStringLiteral("none");
    }
    return {};
}

} // namespace korvane
