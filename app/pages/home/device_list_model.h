#pragma once

#include "base/async/clock.h"
#include "app/features/device/domain/entities/device.h"
#include "app/features/device/domain/filter/device_filter.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace korvane {

class ScanBlocAdapter;
class DeviceUserDataBlocAdapter;

// The devices of the scan as a list keyed by device: a new list updates the rows in place
// (dataChanged for new readings, inserts and removals for arrivals and departures, moves for a
// changed order), so cards keep their state and only what changed is redrawn. A saved local name
// changes only that device's row. The expansion state of each device's expandable card lives
// here, kept across updates and stages, and dropped when the device leaves the list.
//
// A search (filterText, filterKinds: DeviceFilter) narrows the rows to the matching devices in
// the list's own order; a device the filter hides keeps its expansion state. Without a search
// the rows are the list itself and nothing is matched.
class DeviceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // the scan state machine's adapter (AppBlocs.scanBloc); the list follows its device lists
    Q_PROPERTY(QObject* scanBloc READ scanBloc WRITE setScanBloc NOTIFY scanBlocChanged)
    // the device user data state machine's adapter (AppBlocs.deviceUserDataBloc): local names
    Q_PROPERTY(QObject* userDataBloc READ userDataBloc WRITE setUserDataBloc NOTIFY userDataBlocChanged)
    // texts of the sensor groups in Russian
    Q_PROPERTY(bool russian READ russian WRITE setRussian NOTIFY russianChanged)
    // the rows shown
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // the devices of the list, shown or not
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
    // the search text: address fragments, local or hardware names
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterChanged)
    // the kinds shown ("sensor", "gateway", "beacon"); none: every kind
    Q_PROPERTY(QStringList filterKinds READ filterKinds WRITE setFilterKinds NOTIFY filterChanged)
    // a search narrows the list
    Q_PROPERTY(bool filtering READ filtering NOTIFY filterChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole,
        // the hardware definition's name, or empty without one
        DeviceNameRole,
        LocalNameRole,
        MacRole,
        // numbers or undefined
        TempRole,
        RssiRole,
        PowerRole,
        // microseconds since the epoch, as a number
        TimeStampRole,
        SensorGroupsRole,
        ExpandedRole,
    };
    Q_ENUM(Role)

    explicit DeviceListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows to this list (the devices of it the search lets through), in its order,
    // touching only what differs.
    void applyDevices(const QList<Device>& devices);
    // The local names by key; only the rows of `changedKeys` are redrawn.
    void applyLocalNames(const QHash<QString, QString>& names, const QStringList& changedKeys);

    QObject* scanBloc() const;
    void setScanBloc(QObject* adapter);
    QObject* userDataBloc() const;
    void setUserDataBloc(QObject* adapter);
    bool russian() const { return m_russian; }
    void setRussian(bool russian);
    int totalCount() const { return int(m_all.size()); }
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString& text);
    QStringList filterKinds() const { return m_filterKinds; }
    void setFilterKinds(const QStringList& kinds);
    bool filtering() const { return m_filter.isActive(); }

    // the devices of the rows, in their order, and the local names by key (what an export writes)
    QList<Device> shownDevices() const;
    const QHash<QString, QString>& localNames() const { return m_localNames; }

    Q_INVOKABLE bool isExpanded(const QString& key) const { return m_expanded.contains(key); }
    Q_INVOKABLE void setExpanded(const QString& key, bool expanded);
    Q_INVOKABLE void toggleExpanded(const QString& key) { setExpanded(key, !isExpanded(key)); }
    Q_INVOKABLE int indexOfKey(const QString& key) const;

    // how many rows were inserted, removed, moved and changed by the last applyDevices
    struct ApplyCounts {
        int inserted = 0;
        int removed = 0;
        int moved = 0;
        int changed = 0;
    };
    ApplyCounts lastApplyCounts() const { return m_lastCounts; }

Q_SIGNALS:
    void scanBlocChanged();
    void userDataBlocChanged();
    void russianChanged();
    void countChanged();
    void totalCountChanged();
    void filterChanged();

private:
    struct Row {
        Device device;
        // the sensor groups, made when a view first reads them (most rows of a long list are
        // never shown) and made again when the readings change after that
        mutable std::optional<QVariantList> groups;
    };
    void followScan();
    void followUserData(const QStringList& changedKeys);
    Row makeRow(const Device& device) const;
    QVariantList groupsOf(const Device& device) const;
    // Takes the device's new copy into the row; raises dataChanged with the roles whose values
    // differ, if any (true then).
    bool updateRow(int at, const Device& device);
    void reindex(int from);
    void applyRows(const QList<Device>& devices);
    void setFilter(DeviceFilter filter);
    QList<Device> matching(const QList<Device>& devices) const;

    // the whole list last given, shown or not
    QList<Device> m_all;
    DeviceFilter m_filter;
    QString m_filterText;
    QStringList m_filterKinds;
    std::vector<Row> m_rows;
    QHash<QString, int> m_index;
    QSet<QString> m_expanded;
    QHash<QString, QString> m_localNames;
    QPointer<ScanBlocAdapter> m_scan;
    QPointer<DeviceUserDataBlocAdapter> m_userData;
    QMetaObject::Connection m_scanConnection;
    QMetaObject::Connection m_userDataConnection;
    bool m_russian = false;
    ApplyCounts m_lastCounts;
};

} // namespace korvane
