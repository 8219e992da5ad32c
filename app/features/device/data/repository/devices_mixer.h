#pragma once

#include "app/features/device/data/mapper/device_mapper.h"
#include "app/features/device/domain/entities/device_list_stream.h"

#include <unordered_map>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

namespace korvane {

// Turns scanner snapshots into device lists: maps every result, keeps devices in first-seen
// order, drops the ones that left the snapshot and publishes the list.
class DevicesMixer {
public:
    explicit DevicesMixer(std::shared_ptr<const DeviceMapper> mapper);

    void putAllResults(const QList<BleScanResult>& results);
    // Ends the current stream, opens a new one and forgets every device.
    void clear();
    std::optional<Device> findDevice(const DeviceKey& key) const;
    QList<Device> lastDevices() const;
    // the stream of the current output
    std::shared_ptr<DeviceListStream> devicesStream() const { return m_output; }

private:
    void emitDevices();
    void removeDevicesMissingFromResults();

    std::shared_ptr<const DeviceMapper> m_mapper;
    // the latest snapshot, in its order; a key's later result replaces the earlier in place
    std::vector<BleScanResult> m_results;
    std::unordered_map<QString, std::size_t> m_resultIndex;
    // the published devices, in first-seen order, and the result each was made of
    std::vector<Device> m_devices;
    std::vector<BleScanResult> m_sources;
    std::unordered_map<QString, std::size_t> m_deviceIndex;
    std::shared_ptr<DeviceListStream> m_output;
};

} // namespace korvane
