/*
 * Keeps the shown rows in step with two sources. A change in the scan adapter runs followScan,
 * applyDevices and applyRows; a change in the user data runs followUserData and applyLocalNames,
 * which also goes through applyRows when a search text is set. applyRows turns the difference
 * between m_rows and the wanted devices into model signals. m_index maps a key to its position in
 * m_rows, so code that shifts rows must bring it up to date before the next lookup.
 */
#include "app/pages/home/device_list_model.h"

#include "app/pages/home/device_card_format.h"
#include "app/pages/home/scan_bloc_adapter.h"
#include "app/features/device_user_data/presentation/device_user_data_bloc_adapter.h"

namespace korvane {

namespace {

    QString kindText(const Device& device) { return device.kindTag(); }

    template <typename T> QVariant optionalValue(const std::optional<T>& value)
    {
        return value ? QVariant::fromValue(*value) : QVariant();
    }

    // a copy of the same device, or one whose kind and readings are those of the row
    bool sameReadings(const Device& shown, const Device& incoming)
    {
        return shown.sharesMetricsWith(incoming)
            || (shown.kind() == incoming.kind() && shown.metrics() == incoming.metrics());
    }

} // namespace

DeviceListModel::DeviceListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int DeviceListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size())) {
        return {};
    }
    const Row& row = m_rows[std::size_t(index.row())];
    const Device& device = row.device;
    const SensorData& readings = device.metrics().sensorData;
    switch (role) {
    case KeyRole:
        return device.key().str;
    case KindRole:
        return kindText(device);
    case DeviceNameRole:
        return device.metrics().deviceName.value_or(QString());
    case LocalNameRole: {
        auto it = m_localNames.constFind(device.key().str);
        return it == m_localNames.cend() ? QString() : *it;
    }
    case MacRole:
        return readings.mac.value_or(QString());
    case TempRole:
        return optionalValue(readings.temp);
    case RssiRole:
        return readings.rssi ? QVariant::fromValue(double(*readings.rssi)) : QVariant();
    case PowerRole:
        return optionalValue(readings.power);
    case TimeStampRole:
        // A double holds whole numbers exactly up to 2^53, about 9.0e15; present-day microseconds
        // are near 1.8e15, so no digit is lost.
        return double(device.metrics().timeStampMicros);
    case SensorGroupsRole:
        // groups is mutable, so this const read can fill it; later reads return the stored list
        // until updateRow or setRussian replaces it.
        if (!row.groups) {
            row.groups = groupsOf(device);
        }
        return *row.groups;
    case ExpandedRole:
        return m_expanded.contains(device.key().str);
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    return {{KeyRole, "deviceKey"}, {KindRole, "kind"}, {DeviceNameRole, "deviceName"}, {LocalNameRole, "localName"},
        {MacRole, "mac"}, {TempRole, "temp"}, {RssiRole, "rssi"}, {PowerRole, "power"}, {TimeStampRole, "timeStamp"},
        {SensorGroupsRole, "sensorGroups"}, {ExpandedRole, "expanded"}};
}

DeviceListModel::Row DeviceListModel::makeRow(const Device& device) const { return Row{device, std::nullopt}; }

QVariantList DeviceListModel::groupsOf(const Device& device) const
{
    return sensorGroupsToVariant(buildSensorGroups(device.metrics().sensorData, m_russian));
}

// The row must already hold the same key, since KeyRole is not compared; applyRows calls this only
// then. LocalNameRole and ExpandedRole are announced elsewhere, as their values live outside the
// device.
bool DeviceListModel::updateRow(int at, const Device& device)
{
    Row& row = m_rows[std::size_t(at)];
    if (sameReadings(row.device, device)) {
        return false;
    }
    const Device& was = row.device;
    const Metrics& old = was.metrics();
    const Metrics& now = device.metrics();
    // the roles whose values differ: views re-read only those (an unchanged "var" role would be
    // converted again and its bindings run for nothing)
    QList<int> roles;
    if (was.kind() != device.kind()) {
        roles << KindRole;
    }
    // data() gives an empty text for a missing name, so missing against empty is no visible
    // change.
    if (old.deviceName.value_or(QString()) != now.deviceName.value_or(QString())) {
        roles << DeviceNameRole;
    }
    if (old.sensorData.mac.value_or(QString()) != now.sensorData.mac.value_or(QString())) {
        roles << MacRole;
    }
    if (old.sensorData.temp != now.sensorData.temp) {
        roles << TempRole;
    }
    if (old.sensorData.rssi != now.sensorData.rssi) {
        roles << RssiRole;
    }
    if (old.sensorData.power != now.sensorData.power) {
        roles << PowerRole;
    }
    if (old.timeStampMicros != now.timeStampMicros) {
        roles << TimeStampRole;
    }
    // the groups show the readings as texts: most new readings (a lifetime a second older) give
    // the same texts; groups no view has read yet are made when one does
    std::optional<QVariantList> groups = row.groups;
    if (groups && !(old.sensorData == now.sensorData)) {
        groups = groupsOf(device);
        if (*groups != *row.groups) {
            roles << SensorGroupsRole;
        }
    }
    // The comparisons must be over by now, as was and old refer into the row overwritten here. The
    // row is stored even with no role to announce, so readings whose texts came out equal still
    // reach the next comparison and shownDevices.
    row = Row{device, std::move(groups)};
    if (roles.isEmpty()) {
        return false;
    }
    const QModelIndex changed = index(at);
    Q_EMIT dataChanged(changed, changed, roles);
    return true;
}

// Rewrites positions from `from` on, so rows before it must not have shifted. Keys of removed rows
// are not taken out here; applyRows does that.
void DeviceListModel::reindex(int from)
{
    for (int i = from; i < int(m_rows.size()); ++i) {
        m_index.insert(m_rows[std::size_t(i)].device.key().str, i);
    }
}

void DeviceListModel::applyDevices(const QList<Device>& devices)
{
    // Taken before m_all is replaced. Only the size counts: one device swapped for another leaves
    // totalCount as it was.
    const bool totalChanged = devices.size() != m_all.size();
    m_all = devices;
    if (!m_filter.isActive()) {
        applyRows(devices);
    } else {
        applyRows(matching(devices));
        // With a search on, applyRows cannot tell a hidden device from a departed one and leaves
        // m_expanded alone, so departed keys are dropped here by the whole list.
        if (!m_expanded.isEmpty()) {
            // a hidden device keeps its state only while it is in the list
            QSet<QString> listed;
            listed.reserve(devices.size());
            for (const Device& device : devices) {
                listed.insert(device.key().str);
            }
            m_expanded.removeIf([&](const QString& key) { return !listed.contains(key); });
        }
    }
    if (totalChanged) {
        Q_EMIT totalCountChanged();
    }
}

QList<Device> DeviceListModel::matching(const QList<Device>& devices) const
{
    QList<Device> shown;
    for (const Device& device : devices) {
        if (m_filter.matches(device, m_localNames.value(device.key().str))) {
            shown.append(device);
        }
    }
    return shown;
}

QList<Device> DeviceListModel::shownDevices() const
{
    QList<Device> shown;
    shown.reserve(qsizetype(m_rows.size()));
    for (const Row& row : m_rows) {
        shown.append(row.device);
    }
    return shown;
}

void DeviceListModel::setFilter(DeviceFilter filter)
{
    // The new filter goes in before applyRows, which asks it whether a removed row may merely be
    // hidden. With an inactive filter still in place, a first search would lose the expansion
    // state of the cards it hides.
    m_filter = std::move(filter);
    applyRows(m_filter.isActive() ? matching(m_all) : m_all);
    Q_EMIT filterChanged();
}

void DeviceListModel::setFilterText(const QString& text)
{
    if (text == m_filterText) {
        return;
    }
    m_filterText = text;
    setFilter(DeviceFilter(m_filterText, m_filter.kinds()));
}

void DeviceListModel::setFilterKinds(const QStringList& tags)
{
    if (tags == m_filterKinds) {
        return;
    }
    // The tags are kept as given for the property and the comparison above, while the filter gets
    // each kind once and unknown tags are skipped: "sensor", "sensor", "beacon" gives two kinds.
    m_filterKinds = tags;
    QList<FieldKind> kinds;
    for (const QString& tag : tags) {
        if (const auto kind = fieldKindFromTag(tag); kind && !kinds.contains(*kind)) {
            kinds.append(*kind);
        }
    }
    setFilter(DeviceFilter(m_filterText, kinds));
}

// Removes the rows no longer wanted, then settles one position after another, so that before step
// i the rows 0 to i - 1 already match the list. Rows A B C D brought to C A E: D and B are
// removed, C moves from 1 to 0, A already fits and E is inserted at 2.
void DeviceListModel::applyRows(const QList<Device>& devices)
{
    ApplyCounts counts;
    const int before = int(m_rows.size());

    QSet<QString> wanted;
    wanted.reserve(devices.size());
    for (const Device& device : devices) {
        wanted.insert(device.key().str);
    }

    // departures, as contiguous ranges from the end
    int lowestRemoved = int(m_rows.size());
    // Going from the end keeps the lower positions valid after an erase. With B, C and E gone from
    // A B C D E, the ranges are 4 to 4, then 1 to 2, and lowestRemoved ends at 1.
    for (int last = int(m_rows.size()) - 1; last >= 0;) {
        if (wanted.contains(m_rows[std::size_t(last)].device.key().str)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(m_rows[std::size_t(first - 1)].device.key().str)) {
            --first;
        }
        beginRemoveRows({}, first, last);
        for (int i = first; i <= last; ++i) {
            const QString& key = m_rows[std::size_t(i)].device.key().str;
            m_index.remove(key);
            if (!m_filter.isActive()) {
                m_expanded.remove(key); // a device that comes back starts collapsed
            }
        }
        // Erased only after the loop, because key refers into these rows.
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        counts.removed += last - first + 1;
        lowestRemoved = first;
        last = first - 1;
    }
    if (lowestRemoved < int(m_rows.size())) {
        reindex(lowestRemoved);
    }

    // arrivals, order and readings
    for (int i = 0; i < int(devices.size()); ++i) {
        const Device& device = devices[i];
        const QString& key = device.key().str;
        if (i < int(m_rows.size()) && m_rows[std::size_t(i)].device.key().str == key) {
            if (updateRow(i, device)) {
                ++counts.changed;
            }
            continue;
        }
        auto found = m_index.constFind(key);
        if (found != m_index.cend() && *found > i) {
            const int from = *found;
            // The target lies above the source here, so the move never meets Qt's ban on a
            // destination at the row itself or just behind it.
            beginMoveRows({}, from, from, {}, i);
            Row moved = std::move(m_rows[std::size_t(from)]);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + i, std::move(moved));
            endMoveRows();
            reindex(i);
            ++counts.moved;
            if (updateRow(i, device)) {
                ++counts.changed;
            }
            continue;
        }
        // a run of newcomers goes in as one range (all of a first list at once)
        int end = i + 1;
        // The run ends at the first key that already has a row, which a later step matches or
        // moves. For an empty model and 500 new devices, end is 500, one insert covers 0 to 499
        // and the outer loop is done.
        while (end < int(devices.size()) && !m_index.contains(devices[end].key().str)) {
            ++end;
        }
        std::vector<Row> arrivals;
        arrivals.reserve(std::size_t(end - i));
        for (int j = i; j < end; ++j) {
            arrivals.push_back(makeRow(devices[j]));
        }
        beginInsertRows({}, i, end - 1);
        m_rows.insert(
            m_rows.begin() + i, std::make_move_iterator(arrivals.begin()), std::make_move_iterator(arrivals.end()));
        endInsertRows();
        reindex(i);
        counts.inserted += end - i;
        i = end - 1;
    }
    // Stored before countChanged, so a handler reads the new counts. setFilter and applyLocalNames
    // can come through here too and overwrite them.
    m_lastCounts = counts;
    if (int(m_rows.size()) != before) {
        Q_EMIT countChanged();
    }
}

void DeviceListModel::applyLocalNames(const QHash<QString, QString>& names, const QStringList& changedKeys)
{
    // The names go in first because matching looks them up. A filter by kinds alone has an empty
    // query and skips the new pass.
    m_localNames = names;
    if (m_filter.isActive() && !m_filter.query().isEmpty()) {
        applyRows(matching(m_all)); // a new name may match the search, or no longer
    }
    for (const QString& key : changedKeys) {
        // Looked up after applyRows, so the position is current; a key without a row raises
        // nothing.
        auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            const QModelIndex at = index(*found);
            Q_EMIT dataChanged(at, at, {LocalNameRole});
        }
    }
}

int DeviceListModel::indexOfKey(const QString& key) const { return m_index.value(key, -1); }

void DeviceListModel::setExpanded(const QString& key, bool expanded)
{
    if (m_expanded.contains(key) == expanded) {
        return;
    }
    if (expanded) {
        m_expanded.insert(key);
    } else {
        m_expanded.remove(key);
    }
    auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        const QModelIndex at = index(*found);
        Q_EMIT dataChanged(at, at, {ExpandedRole});
    }
}

QObject* DeviceListModel::scanBloc() const { return m_scan.data(); }

void DeviceListModel::setScanBloc(QObject* adapter)
{
    auto* scan = qobject_cast<ScanBlocAdapter*>(adapter);
    if (scan == m_scan) {
        return;
    }
    // Otherwise the former adapter's signals would go on triggering followScan.
    disconnect(m_scanConnection);
    m_scan = scan;
    if (m_scan) {
        m_scanConnection = connect(m_scan, &ScanBlocAdapter::stateChanged, this, &DeviceListModel::followScan);
    }
    // Takes the new adapter's present devices at once, without waiting for its next change.
    followScan();
    Q_EMIT scanBlocChanged();
}

void DeviceListModel::followScan()
{
    // every state but a device list shows nothing: its list is empty
    applyDevices(m_scan ? m_scan->devices() : QList<Device>());
}

QObject* DeviceListModel::userDataBloc() const { return m_userData.data(); }

void DeviceListModel::setUserDataBloc(QObject* adapter)
{
    auto* userData = qobject_cast<DeviceUserDataBlocAdapter*>(adapter);
    if (userData == m_userData) {
        return;
    }
    disconnect(m_userDataConnection);
    m_userData = userData;
    if (m_userData) {
        m_userDataConnection = connect(m_userData, &DeviceUserDataBlocAdapter::devicesChanged, this,
            [this](const QStringList& keys) { followUserData(keys); });
    }
    // Any shown name may differ under the new source, so the keys of the rows are all passed. They
    // are a copy, which matters because applyRows may change m_index on the way.
    followUserData(QStringList(m_index.keyBegin(), m_index.keyEnd()));
    Q_EMIT userDataBlocChanged();
}

void DeviceListModel::followUserData(const QStringList& changedKeys)
{
    QHash<QString, QString> names;
    if (m_userData) {
        const QVariantMap map = m_userData->localDeviceNames();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            names.insert(it.key(), it.value().toString());
        }
    }
    applyLocalNames(names, changedKeys);
}

void DeviceListModel::setRussian(bool russian)
{
    if (m_russian == russian) {
        return;
    }
    m_russian = russian;
    // The stored groups hold texts in the former language; makeRow drops them, and data() builds
    // them on the next read with m_russian already switched.
    for (Row& row : m_rows) {
        row = makeRow(row.device);
    }
    if (!m_rows.empty()) {
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SensorGroupsRole});
    }
    Q_EMIT russianChanged();
}

} // namespace korvane
