/*
 * Builds the connected and available lists of a sensor selection from the candidates, the bound
 * MAC texts and the names, and then lets items be moved between them. Each input setter ignores an
 * equal value, otherwise stores it, signals it and, once the QML component is complete, rebuilds
 * both lists. Moves edit only the built lists and never m_selected, so a later rebuild starts from
 * the inputs again and discards them. MAC texts are compared in normalised form throughout the
 * rebuild.
 */
#include "app/features/host_device_data_bus/presentation/device_selection_lists.h"

#include "app/features/connect/presentation/device_info.h"
#include "app/features/host_device_data_bus/domain/bda.h"

#include <QSet>
#include <QVariantMap>

#include <algorithm>

namespace korvane {

namespace {

    // Device values are equal for this purpose when they name the same keys with the same names
    bool sameDevices(const QVariantList& a, const QVariantList& b)
    {
        if (a.size() != b.size()) {
            return false;
        }
        for (qsizetype i = 0; i < a.size(); ++i) {
            const std::optional<Device> left = deviceFromValue(a[i]);
            const std::optional<Device> right = deviceFromValue(b[i]);
            // Two values that both fail to read as devices count as equal, since neither would
            // show up in the lists.
            if (left.has_value() != right.has_value()) {
                return false;
            }
            if (left && (!(*left == *right) || left->metrics().deviceName != right->metrics().deviceName)) {
                return false;
            }
        }
        return true;
    }

} // namespace

QString normalizeMac(const QString& mac) { return mac.trimmed().toUpper(); }

QString DeviceListItem::toString() const
{
    return QStringLiteral("DeviceListItem(mac: %1, deviceName: %2)").arg(mac, deviceName);
}

DeviceSelectionLists::DeviceSelectionLists(QObject* parent)
    : QObject(parent)
{
}

void DeviceSelectionLists::setDevices(const QVariantList& devices)
{
    // An equal list delivered again must not cause a rebuild, which would undo moves the user has
    // already made.
    if (sameDevices(m_devices, devices)) {
        return;
    }
    m_devices = devices;
    Q_EMIT devicesChanged();
    inputsChanged();
}

void DeviceSelectionLists::setSelected(const QStringList& selected)
{
    if (m_selected == selected) {
        return;
    }
    m_selected = selected;
    Q_EMIT selectedChanged();
    inputsChanged();
}

void DeviceSelectionLists::setUnknownName(const QString& name)
{
    if (m_unknownName == name) {
        return;
    }
    m_unknownName = name;
    Q_EMIT unknownNameChanged();
    inputsChanged();
}

void DeviceSelectionLists::setLocalNames(const QVariantMap& names)
{
    if (m_localNames == names) {
        return;
    }
    m_localNames = names;
    Q_EMIT localNamesChanged();
    inputsChanged();
}

void DeviceSelectionLists::componentComplete()
{
    // Until this point the setters only store and signal, so the lists are built once with the
    // initial properties in place. An object created from C++ without this call has to run
    // initializeData() itself.
    m_complete = true;
    initializeData();
}

void DeviceSelectionLists::inputsChanged()
{
    if (m_complete) {
        initializeData();
    }
}

QString DeviceSelectionLists::nameOf(const QString& mac, const QVariant& value) const
{
    // Walks the whole map because its keys are not normalised; a direct lookup would miss a key in
    // lower case. The mac argument must already be normalised. A blank local name is passed over
    // as if it were not there.
    for (auto it = m_localNames.cbegin(); it != m_localNames.cend(); ++it) {
        const QString localName = it.value().toString().trimmed();
        if (normalizeMac(it.key()) == mac && !localName.isEmpty()) {
            return localName;
        }
    }
    const std::optional<Device> device = deviceFromValue(value);
    // The tests run in this order because each one guards the access made by the next.
    if (!device || !device->metrics().deviceName || device->metrics().deviceName->isEmpty()) {
        return m_unknownName;
    }
    return *device->metrics().deviceName;
}

QVariant DeviceSelectionLists::findDeviceByMac(const QString& mac) const
{
    for (const QVariant& value : m_devices) {
        const std::optional<Device> device = deviceFromValue(value);
        if (device && normalizeMac(device->key().str) == mac) {
            return value;
        }
    }
    return {};
}

void DeviceSelectionLists::initializeData()
{
    m_connected.clear();
    m_available.clear();
    QSet<QString> selectedMacs;
    for (const QString& mac : m_selected) {
        const QString normalized = normalizeMac(mac);
        selectedMacs.insert(normalized);
        const QVariant device = findDeviceByMac(normalized);
        // A bound sensor that is not among the candidates still gets an item, so it stays in the
        // connected list and is reported after a move.
        m_connected.append({normalized, nameOf(normalized, device)});
    }
    for (const QVariant& value : m_devices) {
        const std::optional<Device> device = deviceFromValue(value);
        if (!device) {
            continue;
        }
        const QString mac = normalizeMac(device->key().str);
        // Both sides are normalised, so a bound "aa:bb:cc:dd:ee:ff" keeps the candidate
        // "AA:BB:CC:DD:EE:FF" out of the available list.
        if (!selectedMacs.contains(mac)) {
            m_available.append({mac, nameOf(mac, value)});
        }
    }
    sortDeviceItems(m_connected);
    sortDeviceItems(m_available);
    Q_EMIT listsChanged();
}

void DeviceSelectionLists::sortDeviceItems(QList<DeviceListItem>& list)
{
    // QString's operator< compares UTF-16 code units: plain character-code order
    std::stable_sort(list.begin(), list.end(), [](const DeviceListItem& a, const DeviceListItem& b) {
        // Code order puts capitals first: "Zeta" sorts before "alpha". The MAC tie-break gives
        // sensors with the same name, such as several unknown ones, a fixed order.
        if (a.deviceName != b.deviceName) {
            return a.deviceName < b.deviceName;
        }
        return a.mac < b.mac;
    });
}

void DeviceSelectionLists::handleItemReorder(int oldItemIndex, int oldListIndex, int newItemIndex, int newListIndex)
{
    // Index 0 means the connected list and any other number the available one; the same holds for
    // the target.
    QList<DeviceListItem>& source = oldListIndex == 0 ? m_connected : m_available;
    if (oldItemIndex < 0 || oldItemIndex >= source.size()) {
        return;
    }
    const DeviceListItem item = source.takeAt(oldItemIndex);
    QList<DeviceListItem>& target = newListIndex == 0 ? m_connected : m_available;
    // The item has already been taken out, so within one list the new index counts positions
    // without it: moving index 0 of A, B, C to 2 inserts at the end of B, C and gives B, C, A. No
    // sort follows, so the item stays where it was dropped.
    target.insert(std::clamp<qsizetype>(newItemIndex, 0, target.size()), item);
    Q_EMIT listsChanged();

    QStringList macs;
    for (const DeviceListItem& connected : m_connected) {
        try {
            // The round trip gives one uniform spelling: "1:2:3:4:5:6" is reported as
            // "01:02:03:04:05:06".
            macs << Bda::fromMac(connected.mac).toMac();
        } catch (const std::exception&) {
            // not a MAC text: kept as it is, the save reports it
            macs << connected.mac;
        }
    }
    // Also sent after a move inside the available list, with the connected MACs unchanged.
    Q_EMIT selectionChanged(macs);
}

QVariantList DeviceSelectionLists::toVariant(const QList<DeviceListItem>& items)
{
    QVariantList list;
    for (const DeviceListItem& item : items) {
        list << QVariantMap{{QStringLiteral("mac"), item.mac}, {QStringLiteral("deviceName"), item.deviceName}};
    }
    return list;
}

} // namespace korvane
