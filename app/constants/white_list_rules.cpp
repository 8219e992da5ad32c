/*
 * Tests a scan result by platform name and by manufacturer data; the combined rule looks at the
 * data only when the name does not match.
 */
#include "app/constants/white_list_rules.h"

namespace korvane {

bool korvaneHostWhiteRule(const BleScanResult& result) { return result.peripheral.platformName == kKorvaneHostName; }

bool korvaneSensorWhiteRule(const BleScanResult& result)
{
    return result.advertisement.manufacturerData.contains(kKorvaneSensorCompanyId);
}

bool korvaneWhiteListRule(const BleScanResult& result)
{
    return korvaneHostWhiteRule(result) || korvaneSensorWhiteRule(result);
}

} // namespace korvane
