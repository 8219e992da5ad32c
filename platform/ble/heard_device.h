#pragma once

#include "base/async/clock.h"
#include "platform/ble/ble_central.h"

#include <chrono>

namespace korvane {

// Makes sure the stack has heard `remoteId` before a connect: returns at once when it has,
// otherwise scans (starting a scan when none runs, and stopping it again afterwards) until the
// device is heard or `limit` passes by `clock` (which must outlive the call). True when the device
// was heard.
//
// BlueZ connects only to a device it has heard; a connect to any other address fails at once
// ("Remote device cannot be found"). A device whose address changed (a bootloader after the
// jump) or a program started cold needs this.
QCoro::Task<bool> scanUntilHeard(
    BleCentral& central, QString remoteId, std::chrono::milliseconds limit, const Clock& clock);

} // namespace korvane
