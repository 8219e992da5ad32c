#include "app/features/device/presentation/scan/display_order.h"

#include <unordered_map>

#include <algorithm>

namespace korvane {

namespace {

    std::int64_t rssiOf(const Device* device)
    {
        return device->metrics().sensorData.rssi.value_or(DisplayOrder::kMissingRssi);
    }

} // namespace

QList<Device> DisplayOrder::arrange(const QList<Device>& devices)
{
    // 1. index by key: the first occurrence fixes the position, the last one the value
    std::unordered_map<QString, std::size_t> indexByKey;
    indexByKey.reserve(std::size_t(devices.size()));
    std::vector<const Device*> present;
    present.reserve(std::size_t(devices.size()));
    for (const Device& device : devices) {
        const auto [it, inserted] = indexByKey.try_emplace(device.key().str, present.size());
        if (inserted) {
            present.push_back(&device);
        } else {
            present[it->second] = &device;
        }
    }

    // 2. devices already shown, in their shown order
    std::vector<bool> shown(present.size(), false);
    std::vector<const Device*> kept;
    kept.reserve(present.size());
    for (const QString& key : m_keys) {
        const auto it = indexByKey.find(key);
        if (it != indexByKey.end() && !shown[it->second]) {
            shown[it->second] = true;
            kept.push_back(present[it->second]);
        }
    }

    // 3. newcomers in incoming order, strongest signal first
    std::vector<const Device*> newcomers;
    for (std::size_t i = 0; i < present.size(); ++i) {
        if (!shown[i]) {
            newcomers.push_back(present[i]);
        }
    }
    std::stable_sort(
        newcomers.begin(), newcomers.end(), [](const Device* a, const Device* b) { return rssiOf(a) > rssiOf(b); });

    // 4. one merge, equal to inserting the newcomers one by one in front of the first device
    // whose RSSI is at or below theirs: newcomers that meet the same gap end up strongest first,
    // and among equal RSSI the later one in front.
    std::vector<const Device*> ordered;
    ordered.reserve(present.size());
    std::size_t next = 0;
    for (std::size_t group = 0; group < newcomers.size();) {
        const std::int64_t rssi = rssiOf(newcomers[group]);
        std::size_t groupEnd = group;
        while (groupEnd < newcomers.size() && rssiOf(newcomers[groupEnd]) == rssi) {
            ++groupEnd;
        }
        while (next < kept.size() && rssiOf(kept[next]) > rssi) {
            ordered.push_back(kept[next++]);
        }
        for (std::size_t i = groupEnd; i > group; --i) {
            ordered.push_back(newcomers[i - 1]);
        }
        group = groupEnd;
    }
    ordered.insert(ordered.end(), kept.begin() + std::ptrdiff_t(next), kept.end());

    // 5. remember the order
    QList<Device> result;
    result.reserve(qsizetype(ordered.size()));
    m_keys.clear();
    m_keys.reserve(ordered.size());
    for (const Device* device : ordered) {
        result.append(*device);
        m_keys.push_back(device->key().str);
    }
    return result;
}

bool isPhantomHostDevice(const QString& keyText)
{
    QString normalized = keyText;
    normalized.remove(QLatin1Char(':')).remove(QLatin1Char(' '));
    return normalized.toUpper() == u"F45E00000000";
}

} // namespace korvane
