import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvane.Common
import Korvane.Connect
import Korvane.Dfu
import Korvane.Providers

// The firmware update page of one device: pick a file, start the update, follow it. Its module
// ("dfu") gives a fresh repository and state machine for each visit and removes them on leaving.
MultiModuleDependencyProvider {
    id: page
    objectName: "dfuPage"

    // the device whose update it is (a Device value, the navigation's extra value)
    property var device

    modules: ["dfu"]
    child: Component {
        DfuScaffold {
            device: page.device
        }
    }

    // ---- private parts of the page ----

    component DfuScaffold: Page {
        id: scaffold

        property var device
        readonly property bool updating: dfuBloc.running

        objectName: "dfuScaffold"
        // an update that ended settles the question of stopping it
        onUpdatingChanged: {
            if (!updating)
                leaveDialog.close()
        }

        DfuBlocAdapter {
            id: dfuBloc
        }
        DeviceInfo {
            id: info
            device: scaffold.device
        }

        // what is wrong with a refused image, in words ("its checksum (CRC) does not match its
        // contents"); empty when no image was refused
        function imageProblemText() {
            const tag = dfuBloc.imageTag
            switch (dfuBloc.imageProblem) {
            case "empty": return L10n.current.text("the file is empty", "файл пуст")
            case "truncatedTagHeader": return L10n.current.text("it ends inside a tag header", "он обрывается внутри заголовка тега")
            case "noHeaderTag": return L10n.current.text("it does not start with a header tag", "он не начинается с тега заголовка")
            case "tagPastEnd": return L10n.current.text("tag " + tag + " runs past the end of the file", "тег " + tag + " выходит за конец файла")
            case "tagOutOfOrder": return L10n.current.text("tag " + tag + " is out of order", "тег " + tag + " стоит не на своём месте")
            case "headerLength": return L10n.current.text("its header tag has a wrong length", "у тега заголовка неверная длина")
            case "endLength": return L10n.current.text("its end tag has a wrong length", "у завершающего тега неверная длина")
            case "crcMismatch": return L10n.current.text("its checksum (CRC) does not match its contents", "контрольная сумма (CRC) не совпадает с содержимым")
            case "dataAfterEnd": return L10n.current.text("data follows its end tag", "после завершающего тега есть данные")
            case "noEndTag": return L10n.current.text("it has no end tag", "в нём нет завершающего тега")
            default: return ""
            }
        }
        function invalidImageText() {
            return L10n.current.text("The file is not a valid .gbl image: ", "Файл не является корректным образом .gbl: ")
                + imageProblemText() + "."
        }
        // why the update failed, in words; empty when the failure did not tell it
        function failureText() {
            switch (dfuBloc.failureReason) {
            case "package": return L10n.current.text("The file is not a usable firmware package.", "Файл не является пакетом прошивки.")
            case "connection": return L10n.current.text("The device could not be reached or the connection was lost.",
                                                        "Не удалось связаться с устройством или связь прервалась.")
            case "bootloader": return L10n.current.text("The device did not enter its bootloader.", "Устройство не перешло в режим загрузчика.")
            case "timeout": return L10n.current.text("The device stopped responding.", "Устройство перестало отвечать.")
            case "refused": return L10n.current.text("The device refused the firmware.", "Устройство отклонило прошивку.")
            case "checksum": return L10n.current.text("The firmware arrived damaged. Try again.", "Прошивка передана с ошибками. Попробуйте ещё раз.")
            case "protocol": return L10n.current.text("The device answered in an unexpected way.", "Устройство ответило непредусмотренным образом.")
            case "aborted": return L10n.current.text("The update was stopped.", "Обновление остановлено.")
            case "other": return L10n.current.text("The update failed.", "Обновление не удалось.")
            case "needsPackage": return L10n.current.text("This device takes only .zip firmware packages. No firmware was sent.",
                                                          "Это устройство принимает только пакеты прошивки .zip. Прошивка не передавалась.")
            case "needsImage": return L10n.current.text("This device takes only .gbl firmware images. No firmware was sent.",
                                                        "Это устройство принимает только образы прошивки .gbl. Прошивка не передавалась.")
            case "invalidImage": return invalidImageText() + L10n.current.text(" No firmware was sent.", " Прошивка не передавалась.")
            case "busy": return L10n.current.text("This device is still being updated. Wait until that update has ended, then try again.",
                                                  "Устройство ещё обновляется. Дождитесь окончания того обновления и попробуйте снова.")
            default: return ""
            }
        }

        // only these three outcomes call for a reaction
        Connections {
            target: dfuBloc
            function onUpdateSucceeded() {
                dfuBloc.releaseConnection(info.deviceKey)
                const completed = L10n.current.text("Update completed", "Обновление завершено")
                // after this handler: going home removes this page
                Qt.callLater(() => {
                    Router.go("/")
                    SnackBarMessenger.show(completed)
                })
            }
            function onUpdateFailed() {
                if (dfuBloc.message !== undefined)
                    SnackBarMessenger.show(dfuBloc.message)
            }
            function onFileRejected() {
                if (dfuBloc.selectionFailure === "invalidImage")
                    SnackBarMessenger.show(scaffold.invalidImageText()
                                           + L10n.current.text(" Choose another file.", " Выберите другой файл."))
                else if (dfuBloc.selectionFailure === "unreadable")
                    SnackBarMessenger.show(L10n.current.text("Could not read the selected file. Try choosing it from another folder.",
                                                             "Не удалось прочитать выбранный файл. Попробуйте выбрать его из другой папки"))
                else
                    SnackBarMessenger.show(L10n.current.text("Only .zip and .gbl firmware files can be selected.",
                                                             "Можно выбрать только файл прошивки .zip или .gbl"))
            }
        }

        // While an update runs, going back (the arrow, Escape, the mouse's back button) asks first:
        // leaving stops the update, which must not go on unseen.
        BackGuard {
            enabled: dfuBloc.running
            onBackRequested: leaveDialog.open()
        }
        LeaveDialog {
            id: leaveDialog
            // the keys go to the page again (a closed popup leaves them with the window), so that
            // Escape still asks
            onClosed: scaffold.forceActiveFocus()
            onStopConfirmed: {
                dfuBloc.stop()
                const stopped = L10n.current.text("Update stopped: nothing more is sent to the device. Start it again to install the new firmware.",
                                                  "Обновление остановлено: устройству больше ничего не передаётся. Чтобы установить новую прошивку, запустите обновление снова.")
                Router.pop()
                // for the page now shown
                Qt.callLater(() => SnackBarMessenger.show(stopped))
            }
        }

        header: AppBar {
            titleObjectName: "dfuTitle"
            title: L10n.current.text("Device Firmware Update (DFU)", "Обновление прошивки (DFU)")
            backEnabled: Router.canPop
            onBackClicked: Router.back()
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, body.implicitHeight + 32)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                width: Math.min(600, scroller.width - 32)
                x: (scroller.width - width) / 2
                y: Math.max(16, (scroller.height - implicitHeight) / 2)
                spacing: 0

                DfuIcon {
                    Layout.alignment: Qt.AlignHCenter
                    lit: dfuBloc.running || dfuBloc.succeeded
                }
                Item { implicitHeight: 24 }
                AppText {
                    objectName: "dfuHeading"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textStyle: Theme.textTheme.headlineSmall
                    text: L10n.current.text("Update Device Firmware", "Обновление прошивки")
                }
                Item { implicitHeight: 12 }
                AppText {
                    objectName: "dfuInstruction"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textStyle: Theme.textTheme.bodyMedium
                    text: L10n.current.text("Select the firmware file to update your device.", "Выберите файл прошивки для обновления")
                }
                Item { implicitHeight: 32 }
                FileSelectionSection {
                    Layout.fillWidth: true
                    bloc: dfuBloc
                }
                Item { implicitHeight: 24 }
                ProgressSection {
                    Layout.fillWidth: true
                    bloc: dfuBloc
                    failureText: dfuBloc.failed ? scaffold.failureText() : ""
                }
                Item { implicitHeight: 32 }
                StartDfuButton {
                    Layout.alignment: Qt.AlignHCenter
                    bloc: dfuBloc
                    deviceKey: info.deviceKey
                }
            }
        }
    }

    // The update icon: accent colour once an update runs or has succeeded, secondary before. It
    // follows only those two states, so after a failure it keeps the colour it had.
    component DfuIcon: AppIcon {
        id: icon

        // an update runs or has succeeded
        property bool lit: false
        property bool active: false

        objectName: "dfuIcon"
        name: "system_update"
        size: 100
        color: active ? Theme.colors.primary : Theme.colors.secondary
        onLitChanged: {
            if (lit)
                active = true
        }
        Behavior on color {
            ColorAnimation { duration: Theme.animation.medium }
        }
    }

    // The chosen file ("name (size B)") and the button that picks another.
    component FileSelectionSection: Rectangle {
        id: section

        property DfuBlocAdapter bloc
        readonly property bool hasFile: bloc.hasFile

        objectName: "fileSelectionSection"
        implicitHeight: row.implicitHeight + 24
        radius: 16
        color: Theme.colors.surface
        // a hairline: half a unit, but at least one device pixel (a thinner line is drawn on two
        // sides only)
        border.width: Theme.thinBorderWidth
        border.color: Theme.borders.color

        Behavior on implicitHeight {
            NumberAnimation { duration: Theme.animation.medium }
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            spacing: 12

            AppText {
                id: fileText
                objectName: "fileText"
                Layout.fillWidth: true
                maximumLineCount: 1
                elide: Text.ElideRight
                textStyle: Theme.textTheme.bodyLarge
                // one line, centred in the box (a taller line box would leave its space below)
                lineHeight: 1
                // (qmllint of Qt 6.4 knows no qint64, the type of fileSize)
                text: section.hasFile ? section.bloc.fileName + " (" + section.bloc.fileSize + " B)" // qmllint disable
                                      : L10n.current.text("No file selected", "Файл не выбран")
                font.italic: !section.hasFile
                color: section.hasFile ? Theme.colors.primary : Theme.colors.secondary

                Behavior on color {
                    ColorAnimation { duration: Theme.animation.medium }
                }
            }
            Button {
                objectName: "selectFileButton"
                icon.name: "folder_open"
                text: L10n.current.text("Select file", "Выбрать файл")
                enabled: !section.bloc.running
                onClicked: section.bloc.selectFile()
            }
        }
    }

    // The bar of a running, completed or failed update, with its percentage (of the whole update),
    // the part being sent of a package of several, and under a failed bar the reason when the
    // update told it. While it fades out (a new file was picked) it keeps showing the last
    // update's bar.
    component ProgressSection: Item {
        id: section

        property DfuBlocAdapter bloc
        // the failure in words (empty while no failure is shown or it did not tell why)
        property string failureText
        readonly property bool shown: bloc.progressShown
        readonly property color stateColor: {
            if (bloc.succeeded) return Theme.colors.success
            if (bloc.failed) return Theme.colors.error
            return Theme.colors.primary
        }
        // what the bar shows: the current state's while shown, then the last shown
        // (no initial value beside the Binding: 0 and "" are the defaults)
        property int shownPercent
        property color shownColor: Theme.colors.primary
        property string shownReason
        property string shownPart

        Binding on shownPercent {
            when: section.shown
            value: section.bloc.percent
            restoreMode: Binding.RestoreNone
        }
        Binding on shownColor {
            when: section.shown
            value: section.stateColor
            restoreMode: Binding.RestoreNone
        }
        Binding on shownReason {
            when: section.shown
            value: section.failureText
            restoreMode: Binding.RestoreNone
        }
        Binding on shownPart {
            when: section.shown
            value: section.bloc.running && section.bloc.parts > 1
                   ? L10n.current.text("Part " + section.bloc.part + " of " + section.bloc.parts,
                                       "Часть " + section.bloc.part + " из " + section.bloc.parts)
                   : ""
            restoreMode: Binding.RestoreNone
        }

        objectName: "progressSection"
        implicitHeight: content.implicitHeight
        opacity: shown ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: Theme.animation.medium }
        }

        Loader {
            id: content
            width: parent.width
            active: section.shown || section.opacity > 0
            sourceComponent: ColumnLayout {
                spacing: 8
                DfuProgressBar {
                    objectName: "dfuProgressBar"
                    Layout.fillWidth: true
                    percent: section.shownPercent
                    barColor: section.shownColor
                }
                AppText {
                    objectName: "dfuPercent"
                    Layout.alignment: Qt.AlignHCenter
                    textStyle: Theme.textTheme.labelLarge
                    text: section.shownPercent + " %"
                }
                AppText {
                    objectName: "dfuPart"
                    Layout.alignment: Qt.AlignHCenter
                    visible: text !== ""
                    textStyle: Theme.textTheme.bodyMedium
                    text: section.shownPart
                }
                AppText {
                    objectName: "dfuFailureReason"
                    Layout.fillWidth: true
                    visible: text !== ""
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textStyle: Theme.textTheme.bodyMedium
                    color: Theme.colors.error
                    text: section.shownReason
                }
            }
        }
    }

    // Asks whether to stop the running update and leave the page.
    component LeaveDialog: Dialog {
        id: dialog

        signal stopConfirmed()

        objectName: "leaveUpdateDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(480, parent ? parent.width * 0.9 : 480)
        title: L10n.current.text("Stop the update?", "Остановить обновление?")

        contentItem: AppText {
            objectName: "leaveUpdateQuestion"
            textStyle: Theme.textTheme.bodyMedium
            wrapMode: Text.Wrap
            text: L10n.current.text("The update of this device is still running. Leaving the page stops it: nothing more is sent, and the device does not get the new firmware. You can start the update again later.",
                                    "Обновление устройства ещё идёт. Если покинуть страницу, оно будет остановлено: больше ничего не передаётся, и устройство не получит новую прошивку. Обновление можно запустить снова позже.")
        }

        footer: RowLayout {
            spacing: Theme.spacing.sm
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "keepUpdatingButton"
                flat: true
                Layout.bottomMargin: Theme.spacing.lg
                text: L10n.current.text("Keep updating", "Продолжить обновление")
                onClicked: dialog.close()
            }
            Button {
                objectName: "stopAndLeaveButton"
                highlighted: true
                Layout.rightMargin: Theme.spacing.xl
                Layout.bottomMargin: Theme.spacing.lg
                text: L10n.current.text("Stop and leave", "Остановить и выйти")
                onClicked: {
                    dialog.close()
                    dialog.stopConfirmed()
                }
            }
        }
    }

    // Starts the update of the page's device; usable only with a chosen file or after a success.
    component StartDfuButton: Button {
        id: button

        property DfuBlocAdapter bloc
        property string deviceKey

        objectName: "startDfuButton"
        flat: true
        icon.name: "upload"
        // the outlined style draws icons in the surface colour, which would hide this one
        // (contentColor is the Korvane.Style button's, which qmllint does not read)
        icon.color: contentColor // qmllint disable
        text: L10n.current.text("Start update", "Начать обновление")
        enabled: bloc.canStart
        opacity: enabled ? 1 : 0.5
        onClicked: bloc.start(deviceKey)

        Behavior on opacity {
            NumberAnimation { duration: Theme.animation.medium }
        }
    }
}
