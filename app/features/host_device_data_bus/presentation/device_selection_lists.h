#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace korvane {

// A MAC text in upper case without surrounding white space.
QString normalizeMac(const QString& mac);

// One sensor in the device selection lists; equal by MAC alone.
struct DeviceListItem {
    QString mac;
    QString deviceName;

    bool operator==(const DeviceListItem& other) const { return mac == other.mac; }
    // "DeviceListItem(mac: …, deviceName: …)"
    QString toString() const;
};

// The two lists of the device selection dialog: "connected" (list 0: the sensors bound, or to be
// bound, in binding order) and "available" (list 1: candidates not bound). Built from the
// candidates and the bound list, each sorted by name, then MAC (by character code); moves
// change them in place and report the connected list after each.
//   DeviceSelectionLists { devices: candidates; selected: boundMacs; unknownName: "Unknown" }
class DeviceSelectionLists : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // the candidates (Device values), without the host
    Q_PROPERTY(QVariantList devices READ devices WRITE setDevices NOTIFY devicesChanged)
    // the bound list (MAC texts) the dialog starts from
    Q_PROPERTY(QStringList selected READ selected WRITE setSelected NOTIFY selectedChanged)
    // the name of a sensor without a known name, in the current language
    Q_PROPERTY(QString unknownName READ unknownName WRITE setUnknownName NOTIFY unknownNameChanged)
    // the user's local names (key text -> name): a sensor that has one is shown by it rather
    // than by its hardware's name
    Q_PROPERTY(QVariantMap localNames READ localNames WRITE setLocalNames NOTIFY localNamesChanged)
    // list 0 and list 1: objects {mac, deviceName}
    Q_PROPERTY(QVariantList connected READ connected NOTIFY listsChanged)
    Q_PROPERTY(QVariantList available READ available NOTIFY listsChanged)
public:
    explicit DeviceSelectionLists(QObject* parent = nullptr);

    QVariantList devices() const { return m_devices; }
    void setDevices(const QVariantList& devices);
    QStringList selected() const { return m_selected; }
    void setSelected(const QStringList& selected);
    QString unknownName() const { return m_unknownName; }
    void setUnknownName(const QString& name);
    QVariantMap localNames() const { return m_localNames; }
    void setLocalNames(const QVariantMap& names);
    QVariantList connected() const { return toVariant(m_connected); }
    QVariantList available() const { return toVariant(m_available); }

    const QList<DeviceListItem>& connectedItems() const { return m_connected; }
    const QList<DeviceListItem>& availableItems() const { return m_available; }

    // Moves the item at `oldItemIndex` of list `oldListIndex` to `newItemIndex` (clamped to
    // 0 … length) of list `newListIndex`; an old index past the end changes nothing. Reports the
    // connected list through selectionChanged().
    Q_INVOKABLE void handleItemReorder(int oldItemIndex, int oldListIndex, int newItemIndex, int newListIndex);

    // Rebuilds both lists from the inputs (sorted again).
    void initializeData();
    // sorts by name, ties by MAC, both by character code
    static void sortDeviceItems(QList<DeviceListItem>& list);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void devicesChanged();
    void selectedChanged();
    void unknownNameChanged();
    void localNamesChanged();
    void listsChanged();
    // the connected list's MAC texts in order, after every move
    void selectionChanged(const QStringList& macs);

private:
    // the local name of the sensor with this normalised MAC, else its hardware's name, else the
    // unknown name
    QString nameOf(const QString& mac, const QVariant& device) const;
    // the candidate whose normalised key is `mac`; null when none is
    QVariant findDeviceByMac(const QString& mac) const;
    void inputsChanged();
    static QVariantList toVariant(const QList<DeviceListItem>& items);

    QVariantList m_devices;
    QStringList m_selected;
    QString m_unknownName = QStringLiteral("Unknown");
    QVariantMap m_localNames;
    QList<DeviceListItem> m_connected;
    QList<DeviceListItem> m_available;
    bool m_complete = false;
};

} // namespace korvane
