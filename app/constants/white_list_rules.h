#pragma once

#include "platform/ble/ble_central.h"

#include <cstdint>

namespace korvane {

// The platform name of the maker's host gateways.
inline const QString kKorvaneHostName = QStringLiteral("KORVANE HOST");
// The company identifier under which the maker's sensors send their frame.
inline constexpr std::uint16_t kKorvaneSensorCompanyId = 0xFFFF;

// Passes a peripheral whose platform name is exactly the host name.
bool korvaneHostWhiteRule(const BleScanResult& result);
// Passes an advertisement that carries manufacturer data of the maker's company identifier.
bool korvaneSensorWhiteRule(const BleScanResult& result);
// Passes when the host rule or the sensor rule passes.
bool korvaneWhiteListRule(const BleScanResult& result);

} // namespace korvane
