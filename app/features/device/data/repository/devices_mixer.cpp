/*
 * Keeps the latest results and the devices made from them, each list with an index from remote
 * identifier to position. A filled snapshot replaces the results, prunes devices that are gone,
 * maps the results whose input changed and publishes the whole list. m_devices and m_sources run
 * in parallel: a change of position in one must be made in the other and in m_deviceIndex.
 */
#include "app/features/device/data/repository/devices_mixer.h"

#include "base/errors/stack_trace.h"

#include <QtDebug>

namespace korvane {

DevicesMixer::DevicesMixer(std::shared_ptr<const DeviceMapper> mapper)
    : m_mapper(std::move(mapper))
    , m_output(std::make_shared<DeviceListStream>())
{
}

void DevicesMixer::putAllResults(const QList<BleScanResult>& results)
{
    if (!results.isEmpty()) {
        m_results.clear();
        m_resultIndex.clear();
        m_results.reserve(std::size_t(results.size()));
        m_resultIndex.reserve(std::size_t(results.size()));
        for (const BleScanResult& result : results) {
            // The size before the push is the position the new result will take. For the input A,
            // B, A the second A finds position 0 and overwrites it, which leaves A, B.
            const auto [it, inserted] = m_resultIndex.try_emplace(result.peripheral.remoteId, m_results.size());
            if (inserted) {
                m_results.push_back(result);
            } else {
                m_results[it->second] = result;
            }
        }
        // Needs the rebuilt m_resultIndex, which decides the devices that stay.
        removeDevicesMissingFromResults();
    } else {
        // With nothing held, the empty list is not published again; the first empty snapshot after
        // a filled one goes on and publishes it.
        if (m_results.empty()) {
            return;
        }
        m_results.clear();
        m_resultIndex.clear();
        m_devices.clear();
        m_sources.clear();
        m_deviceIndex.clear();
    }
    emitDevices();
}

namespace {

    // whether the mapper would make the same device of both results: it reads nothing else
    bool sameMapperInput(const BleScanResult& a, const BleScanResult& b)
    {
        // A field that DeviceMapper starts to read must be added here, or a change in that field
        // alone would leave the old device in the list. The time stamp counts because the metrics
        // carry it, so a device heard again with equal data is still mapped anew.
        return a.timeStampMicros == b.timeStampMicros && a.rssi == b.rssi
            && a.peripheral.remoteId == b.peripheral.remoteId && a.peripheral.platformName == b.peripheral.platformName
            && a.advertisement.manufacturerData == b.advertisement.manufacturerData;
    }

} // namespace

void DevicesMixer::removeDevicesMissingFromResults()
{
    std::vector<Device> kept;
    std::vector<BleScanResult> keptSources;
    kept.reserve(m_devices.size());
    keptSources.reserve(m_devices.size());
    // Positions shift when a device goes: with A, B, C held and B missing, C moves from 2 to 1.
    // The index is therefore rebuilt along with the lists.
    m_deviceIndex.clear();
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        if (m_resultIndex.count(m_devices[i].key().str) != 0) {
            m_deviceIndex.emplace(m_devices[i].key().str, kept.size());
            kept.push_back(m_devices[i]);
            keptSources.push_back(std::move(m_sources[i]));
        }
    }
    m_devices = std::move(kept);
    m_sources = std::move(keptSources);
}

void DevicesMixer::emitDevices()
{
    try {
        m_devices.reserve(m_results.size());
        m_sources.reserve(m_results.size());
        m_deviceIndex.reserve(m_results.size());
        for (const BleScanResult& result : m_results) {
            // a result the device was made of already (not heard again since the last snapshot)
            // keeps its device: the same copy, so later stages see at once that nothing changed
            if (const auto known = m_deviceIndex.find(result.peripheral.remoteId);
                known != m_deviceIndex.end() && sameMapperInput(m_sources[known->second], result)) {
                continue;
            }
            std::optional<Device> device;
            try {
                device = m_mapper->toEntity(result);
            } catch (const std::exception& error) {
                qWarning().noquote() << QStringLiteral("Mapping error for device %1: %2")
                                            .arg(result.peripheral.remoteId, QString::fromUtf8(error.what()));
                // One bad result does not stop the others. A device already listed keeps its
                // earlier readings, and as its source is not updated, the next pass tries the
                // mapping again.
                continue;
            }
            // a known key keeps its place, a new one is appended
            const auto [it, inserted] = m_deviceIndex.try_emplace(device->key().str, m_devices.size());
            if (inserted) {
                m_devices.push_back(std::move(*device));
                m_sources.push_back(result);
            } else {
                m_devices[it->second] = std::move(*device);
                m_sources[it->second] = result;
            }
        }
        m_output->publish(lastDevices());
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Unexpected error in _emitDevices: %1\n%2")
                                    .arg(QString::fromUtf8(error.what()), StackTrace::current().toString());
    }
}

void DevicesMixer::clear()
{
    // Holders of the previous stream see it end here and must ask devicesStream() again to get
    // later lists.
    m_output->close();
    m_output = std::make_shared<DeviceListStream>();
    m_results.clear();
    m_resultIndex.clear();
    m_devices.clear();
    m_sources.clear();
    m_deviceIndex.clear();
    emitDevices();
}

std::optional<Device> DevicesMixer::findDevice(const DeviceKey& key) const
{
    const auto it = m_deviceIndex.find(key.str);
    if (it == m_deviceIndex.end()) {
        return std::nullopt;
    }
    return m_devices[it->second];
}

QList<Device> DevicesMixer::lastDevices() const { return QList<Device>(m_devices.begin(), m_devices.end()); }

} // namespace korvane
