import QtQuick
import QtQuick.Controls
import Korvane.Common
import Korvane.Connect
import Korvane.HostSettings

// The gateway settings by the state of the page's state machine: the progress page while a
// sequence runs, a new form for every state read from the gateway, and the error view (with its
// back arrow and "Read again") for every failure.
Item {
    id: content
    objectName: "hostDeviceSettingsContent"

    property string deviceKey
    property var device
    property var lastDevices: []
    property QtObject connectBloc
    property int saveDelay: 500
    // the candidates for binding: the last seen devices without the gateway, taken once
    property var filteredDevices: []

    // Leaves the gateway's settings (the connect page's flow, which releases the link).
    function leave() {
        if (content.connectBloc)
            content.connectBloc.disconnect()
        Router.pop()
    }

    HostDeviceDataBusBlocAdapter {
        id: hostBlocAdapter
        onSaveConfirmed: SnackBarMessenger.show(L10n.current.text("Settings saved successfully", "Настройки успешно сохранены"))
        onSaveFailed: SnackBarMessenger.show(L10n.current.text("Settings were not saved", "Настройки не сохранены"))
        // every state read from the gateway gets a new form (unsaved edits are dropped)
        onStateRead: {
            body.active = false
            body.active = true
        }
    }

    Component.onCompleted: {
        filteredDevices = hostBlocAdapter.candidates(lastDevices, deviceKey)
        if (hostBlocAdapter.view === HostDeviceDataBusBlocAdapter.Blank)
            hostBlocAdapter.fetch()
    }

    Loader {
        id: body
        anchors.fill: parent
        sourceComponent: {
            switch (hostBlocAdapter.view) {
            case HostDeviceDataBusBlocAdapter.Blank:
                return emptyPage
            case HostDeviceDataBusBlocAdapter.Progress:
                return progressPage
            case HostDeviceDataBusBlocAdapter.Settings:
                return settingsForm
            default:
                return errorView
            }
        }
    }

    Component {
        id: emptyPage
        Page {}
    }

    Component {
        id: progressPage
        Page {
            objectName: "hostSettingsProgress"
            // the wait can be left: leaving disconnects, which ends the running exchange
            header: AppBar {
                backObjectName: "progressBackButton"
                title: hostBlocAdapter.savePending ? L10n.current.text("Saving...", "Сохранение...")
                                                   : L10n.current.text("Reading the gateway...", "Чтение настроек шлюза...")
                onBackClicked: content.leave()
            }
            AppProgressIndicator {
                anchors.centerIn: parent
            }
        }
    }

    Component {
        id: settingsForm
        HostSettingsForm {
            hostBloc: hostBlocAdapter
            candidates: content.filteredDevices
            device: content.device
            saveDelay: content.saveDelay
            fetchedBaudRate: hostBlocAdapter.baudRate
            fetchedMode: hostBlocAdapter.mode
            fetchedSlaveId: hostBlocAdapter.slaveId
            fetchedDevices: hostBlocAdapter.boundedDevices
            onLeaveRequested: content.leave()
        }
    }

    Component {
        id: errorView
        Page {
            objectName: "hostSettingsError"
            header: AppBar {
                backObjectName: "errorBackButton"
                onBackClicked: content.leave()
            }
            FailureReasonView {
                anchors.fill: parent
                anchors.margins: Theme.spacing.lg
                centred: true
                iconName: "error"
                iconSize: Theme.icons.xl
                title: hostBlocAdapter.errorEndedASave
                       ? L10n.current.text("The save stopped part way", "Сохранение прервано")
                       : L10n.current.text("Failed to read the gateway", "Не удалось прочитать настройки шлюза")
                // why, what the gateway now holds and the state's name as a detail line
                message: {
                    let lines = [hostBlocAdapter.message.trim() !== "" ? hostBlocAdapter.message.trim()
                                 : L10n.current.text("The gateway did not answer as expected.", "Шлюз ответил не так, как ожидалось.")]
                    if (hostBlocAdapter.errorEndedASave)
                        lines.push(L10n.current.text(
                            "The gateway did not answer when it was read again, so what it now holds is unknown: it may keep part of the new settings and bound sensors. Read it again to see.",
                            "Шлюз не ответил на повторное чтение, поэтому неизвестно, что он теперь хранит: часть новых настроек и привязанных устройств может быть сохранена. Прочитайте его снова."))
                    if (hostBlocAdapter.errorStateName !== "")
                        lines.push("(" + hostBlocAdapter.errorStateName + ")")
                    return lines.join("\n\n")
                }
                actionObjectName: "readAgainButton"
                actionIcon: "refresh"
                actionText: L10n.current.text("Read again", "Прочитать снова")
                onActionClicked: hostBlocAdapter.fetch()
            }
        }
    }
}
