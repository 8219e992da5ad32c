#pragma once

#include "app/features/device/domain/entities/device.h"

#include <QList>
#include <QString>

#include <vector>

namespace korvane {

// Keeps a device list still on screen: devices already shown keep their relative order whatever
// their signal does; newcomers are slotted in by RSSI, each in front of the first device whose
// RSSI is at or below its own. A device that left and comes back is a newcomer.
class DisplayOrder {
public:
    static constexpr std::int64_t kMissingRssi = -999;

    // Orders `devices` (a later device of a key replaces an earlier one, the first occurrence
    // fixing its position) and remembers the order for the next call.
    QList<Device> arrange(const QList<Device>& devices);
    void clear() { m_keys.clear(); }
    const std::vector<QString>& keys() const { return m_keys; }

private:
    std::vector<QString> m_keys;
};

// True for the key text of the gateway's placeholder address F4:5E:00:00:00:00 (any case,
// with or without colons and spaces).
bool isPhantomHostDevice(const QString& keyText);

} // namespace korvane
