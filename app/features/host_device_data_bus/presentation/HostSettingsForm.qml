import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common

// The form of one state read from the gateway. The user edits a working copy (mode, baud rate,
// bound sensors); the Save action appears with the first change and writes the whole copy.
Page {
    id: form
    objectName: "hostSettingsForm"

    // the page's state machine (HostDeviceDataBusBlocAdapter)
    property QtObject hostBloc
    // the candidates for binding (Device values, without the gateway)
    property var candidates: []
    // the gateway (a Device value)
    property var device
    // the pause between the Save action and the write (ms)
    property int saveDelay: 500

    // the state read from the gateway
    property int fetchedBaudRate
    property string fetchedMode
    property int fetchedSlaveId
    property var fetchedDevices: []

    // the working copy, a fresh copy of the fetched state at creation
    property int currentBaudRate
    property string currentMode
    property int currentSlaveId
    property var currentDevices: []
    property bool hasChanges: false
    property bool saving: false

    // the bound list the cards show: the working one once something changed
    readonly property var displayedDevices: hasChanges ? currentDevices : fetchedDevices
    // how many bound sensors the page previews
    readonly property int previewCount: 3

    signal leaveRequested()

    Component.onCompleted: {
        currentBaudRate = fetchedBaudRate
        currentMode = fetchedMode
        currentSlaveId = fetchedSlaveId
        currentDevices = fetchedDevices.slice()
    }

    // choosing the value already selected still counts as a change
    function updateMode(mode) {
        if (mode === undefined || mode === null || mode === "")
            return
        hasChanges = true
        currentMode = mode
    }
    function updateBaudRate(rate) {
        if (rate === undefined || rate === null)
            return
        hasChanges = true
        currentBaudRate = rate
    }
    function updateBoundDevices(macs) {
        hasChanges = true
        currentDevices = macs.slice()
    }

    function saveState() {
        if (saving)
            return
        saving = true
        saveTimer.restart()
    }

    Timer {
        id: saveTimer
        interval: form.saveDelay
        onTriggered: {
            // the outcome is told once the gateway's state has been read back (or the sequence failed)
            form.saving = false
            form.hasChanges = false
            form.hostBloc.change(form.currentBaudRate, form.currentMode, form.currentSlaveId, form.currentDevices)
        }
    }

    // The dialog's moves change the working list as they are made; "Cancel" (or closing the
    // dialog any other way than by "Save") puts back the list and the has-changes flag it opened with.
    function showDeviceSelectionDialog() {
        const openedWith = form.displayedDevices.slice()
        const hadChanges = form.hasChanges
        const dialog = selectionDialog.createObject(Overlay.overlay, {
            "devices": form.candidates,
            "selected": openedWith,
            // the local names the user gave devices
            "localNames": AppBlocs.deviceUserDataBloc ? AppBlocs.deviceUserDataBloc.localDeviceNames : {}
        })
        dialog.closed.connect(() => {
            if (!dialog.kept) {
                form.currentDevices = openedWith
                form.hasChanges = hadChanges
            }
            dialog.destroy()
        })
        dialog.open()
    }

    // Leaves the page; with changes not yet written to the gateway, asks first.
    function requestLeave() {
        if (form.hasChanges && !form.saving)
            leaveDialog.open()
        else
            form.leaveRequested()
    }

    // Escape and the back buttons ask first too while there are unsaved changes
    BackGuard {
        enabled: form.hasChanges && !form.saving
        onBackRequested: form.requestLeave()
    }

    ConfirmationDialog {
        id: leaveDialog
        objectName: "leaveUnsavedDialog"
        title: L10n.current.text("Discard changes?", "Отменить изменения?")
        body: L10n.current.text("Your changes have not been written to the gateway. Leave the page and discard them?",
                                "Изменения не записаны в шлюз. Покинуть страницу и отменить их?")
        confirmText: L10n.current.text("Discard", "Отменить")
        confirmObjectName: "confirmLeaveButton"
        confirmFillColor: Theme.colors.error
        confirmTextColor: Theme.colors.onError
        onConfirmed: form.leaveRequested()
    }

    header: AppBar {
        title: L10n.current.text("DeviceSettings", "Настройки Устройства")
        onBackClicked: form.requestLeave()
        ToolButton {
            objectName: "saveButton"
            visible: form.hasChanges
            icon.name: form.saving ? "" : "save"
            text: form.saving ? L10n.current.text("Saving...", "Сохранение...") : L10n.current.text("Save", "Сохранить")
            display: AbstractButton.TextBesideIcon
            // room for the progress indicator in place of the icon
            leftPadding: form.saving ? 32 : undefined
            onClicked: form.saveState()
            BusyIndicator {
                visible: form.saving
                running: visible
                width: 16
                height: 16
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Flickable {
        id: flick
        objectName: "hostSettingsContent"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Theme.spacing.lg
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Theme.spacing.lg
            y: Theme.spacing.lg
            width: flick.width - 2 * Theme.spacing.lg
            spacing: 0

            IncompleteSaveReport {
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spacing.md
                visible: !!form.hostBloc && form.hostBloc.saveIncomplete
                failure: form.hostBloc ? form.hostBloc.saveFailure : ""
                differences: form.hostBloc ? form.hostBloc.saveDifferences : []
            }

            SettingsCard {
                objectName: "connectedDevicesCard"
                Layout.fillWidth: true
                iconName: "devices"
                title: L10n.current.text("Connected Devices", "Подключенные Устройства")
                content: Component {
                    ConnectedDevicesPreview {
                        devices: form.displayedDevices
                        previewCount: form.previewCount
                        onManageRequested: form.showDeviceSelectionDialog()
                    }
                }
            }

            SettingsCard {
                objectName: "communicationModeCard"
                Layout.fillWidth: true
                iconName: "settings_input_component"
                title: L10n.current.text("Communication Mode", "Метод связи")
                content: Component {
                    RowLayout {
                        spacing: Theme.spacing.md
                        CommunicationModeSelection {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            mode: form.currentMode
                            onModeChosen: mode => form.updateMode(mode)
                        }
                        BaudRateSelectionMenu {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            baudRate: form.currentBaudRate
                            reportedBaudRate: form.fetchedBaudRate
                            onBaudRateChosen: rate => form.updateBaudRate(rate)
                        }
                    }
                }
            }

            SystemActions {
                Layout.fillWidth: true
                onClearConfirmed: form.hostBloc.reset()
                onRebootConfirmed: {
                    form.hostBloc.reboot()
                    form.leaveRequested()
                }
            }

            DeviceUpdateSettings {
                Layout.fillWidth: true
                device: form.device
            }
        }
    }

    Component {
        id: selectionDialog
        DeviceSelectionDialog {
            onSelectionChanged: macs => form.updateBoundDevices(macs)
        }
    }
}
