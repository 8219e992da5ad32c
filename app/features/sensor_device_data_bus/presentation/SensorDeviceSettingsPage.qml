import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common
import Korvane.Connect
import Korvane.SensorSettings

// The settings of a connected sensor: its reporting interval (read from the device when the
// page opens), its local display name and the way to a firmware update. Shown by the connect
// page in its own place; the back arrow disconnects and leaves.
Page {
    id: page
    objectName: "sensorDeviceSettingsPage"

    // the sensor (a Device value)
    property var device
    // the connect page's state machine (ConnectBlocAdapter)
    property QtObject connectBloc

    DeviceInfo {
        id: info
        device: page.device
    }

    // the interval data bus of this page's device, made once
    IntervalDataBusBlocAdapter {
        id: intervalBloc
        deviceKey: info.deviceKey
        // confirmed once the device has: the value it holds, read back after the write
        onWriteConfirmed: interval => SnackBarMessenger.show(
            L10n.current.text("Update interval set to " + interval + " seconds", "Интервал обновления: " + interval + " сек"))
    }

    header: AppBar {
        title: L10n.current.text("DeviceSettings", "Настройки Устройства")
        onBackClicked: {
            if (page.connectBloc)
                page.connectBloc.disconnect()
            Router.pop()
        }
    }

    // The page body by the state of the interval state machine. The device's name record is
    // looked up once, and the interval read, when it is made.
    Item {
        id: inner
        objectName: "sensorDeviceSettingPageInner"
        anchors.fill: parent

        // the local name (null without one); changed in place by a save
        property var localName: null
        // kept while the settings content is rebuilt after a write
        property real scrollPosition: 0

        Component.onCompleted: {
            intervalBloc.read()
            const names = AppBlocs.deviceUserDataBloc
            if (names) {
                const name = names.localDeviceName(info.deviceKey)
                localName = name === undefined ? null : name
            }
        }

        Loader {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing.lg
            anchors.rightMargin: Theme.spacing.lg
            sourceComponent: {
                if (intervalBloc.loaded)
                    return settingsContent
                return intervalBloc.failed ? errorView : loadingView
            }
        }

        Component {
            id: loadingView
            Item {
                SensorSettingsLoadingView {
                    anchors.centerIn: parent
                }
            }
        }

        Component {
            id: errorView
            Item {
                SensorSettingsErrorView {
                    anchors.fill: parent
                    anchors.bottomMargin: Theme.spacing.lg
                    writeFailed: intervalBloc.writeFailed
                    message: intervalBloc.message
                    onActionClicked: intervalBloc.read()
                }
            }
        }

        Component {
            id: settingsContent
            Flickable {
                id: flick
                objectName: "sensorSettingsContent"
                contentWidth: width
                contentHeight: column.implicitHeight + 24
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Component.onCompleted: contentY = Math.min(inner.scrollPosition, Math.max(0, contentHeight - height))
                onContentYChanged: inner.scrollPosition = contentY

                ColumnLayout {
                    id: column
                    width: flick.width
                    spacing: 0

                    SensorDeviceHeader {
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spacing.lg
                        deviceKey: info.deviceKey
                        localName: inner.localName
                        hw: info.hw
                        sw: info.sw
                        minor: info.minor
                        major: info.major
                    }

                    SectionHeading {
                        text: L10n.current.text("CONFIGURATION", "НАСТРОЙКИ")
                    }
                    SettingsCard {
                        objectName: "intervalCard"
                        Layout.fillWidth: true
                        iconName: "timer"
                        title: L10n.current.text("Update Interval", "Интервал обновления")
                        description: L10n.current.text("How often the device sends data", "Как часто устройство отправляет данные")
                        content: Component {
                            IntervalCharacteristicsIO {
                                interval: intervalBloc.interval
                                loaded: intervalBloc.loaded
                                onApplied: value => intervalBloc.write(value)
                            }
                        }
                    }
                    SettingsCard {
                        objectName: "nameCard"
                        Layout.fillWidth: true
                        iconName: "edit"
                        title: L10n.current.text("Device Name", "Имя устройства")
                        description: L10n.current.text("Customize how this device appears in your app",
                                                       "Как устройство отображается в приложении")
                        content: Component {
                            DeviceLocalNameIO {
                                deviceKey: info.deviceKey
                                localName: inner.localName
                                onSaved: name => inner.localName = name
                            }
                        }
                    }

                    SectionHeading {
                        text: L10n.current.text("SYSTEM", "СИСТЕМА")
                    }
                    DeviceUpdateSettings {
                        Layout.fillWidth: true
                        device: page.device
                    }
                }
            }
        }
    }

    component SectionHeading: AppText {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.xl
        Layout.bottomMargin: Theme.spacing.xs
        textStyle: Theme.textTheme.labelLarge
        color: Theme.colors.onSurfaceVariant
    }
}
