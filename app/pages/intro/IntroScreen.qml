import QtQuick
import QtQuick.Controls
import Korvane.BluetoothStatus
import Korvane.Common

// The first-start intro: six pages (language, welcome, permissions, location, Bluetooth, done)
// with a page indicator and Back / Next buttons. "Next" on the Bluetooth page moves on only
// while Bluetooth, the location service and the Bluetooth permissions are all fine; "Get Started"
// on the last page runs the completion action given by the route. The Bluetooth page says why
// Bluetooth cannot be used, once the system told, and offers "Enable Bluetooth" only where
// switching the adapter on can help ("Check again" otherwise).
Page {
    id: intro
    objectName: "IntroScreen"
    property string pageName: "IntroScreen"

    // the route's completion action: a RouteAction (run()) or a function
    property var completeAction: null
    property QtObject bluetoothStatusBloc: AppBlocs.bluetoothStatusBloc ?? null
    property QtObject locationStatusBloc: AppBlocs.locationStatusBloc ?? null
    property QtObject bluetoothPermissionBloc: AppBlocs.bluetoothPermissionBloc ?? null
    // the old page fades into the new one over this time
    property int fadeDuration: 250

    property int currentIndex: 0
    readonly property int pageCount: 6
    // without a state machine each status reads as not asked yet
    readonly property bool bluetoothOn: bluetoothStatusBloc ? bluetoothStatusBloc.bluetoothOn : false
    readonly property bool bluetoothUnchecked: bluetoothStatusBloc ? bluetoothStatusBloc.unchecked : true
    readonly property string bluetoothCause: bluetoothStatusBloc ? bluetoothStatusBloc.cause : ""
    readonly property bool bluetoothCanSwitchOn: bluetoothStatusBloc ? bluetoothStatusBloc.canSwitchOn : true
    readonly property bool locationOn: locationStatusBloc ? locationStatusBloc.locationOn : false
    readonly property bool permissionGranted: bluetoothPermissionBloc ? bluetoothPermissionBloc.granted : false
    readonly property bool permissionPermanentlyDenied: bluetoothPermissionBloc ? bluetoothPermissionBloc.permanentlyDenied : false
    readonly property bool permissionFailed: bluetoothPermissionBloc ? bluetoothPermissionBloc.failed : false
    readonly property bool canProceed: bluetoothOn && locationOn && permissionGranted

    function goToNextPage() {
        if (currentIndex === 4 && !canProceed) {
            // Bluetooth with a known cause says what keeps it; otherwise all services are asked for
            SnackBarMessenger.show(!bluetoothOn && bluetoothCauseText.text !== ""
                                   ? bluetoothCauseText.text
                                   : L10n.current.text("Please enable all required services to proceed",
                                                       "Включите все необходимые службы для продолжения"))
            return
        }
        const left = currentIndex
        currentIndex = Math.min(currentIndex + 1, pageCount - 1)
        if (left === 1) {
            if (bluetoothPermissionBloc) bluetoothPermissionBloc.checkBluetoothPermission()
            if (locationStatusBloc) locationStatusBloc.checkLocationStatus()
            if (bluetoothStatusBloc) bluetoothStatusBloc.checkBluetoothStatus()
        }
    }

    function goToPreviousPage() {
        currentIndex = Math.max(currentIndex - 1, 0)
    }

    function complete() {
        if (!completeAction)
            return
        if (typeof completeAction === "function")
            completeAction.call(undefined)
        else
            completeAction.run()
    }

    Item {
        id: pages
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: indicator.top

        IntroFadingPage {
            anchors.fill: parent
            current: intro.currentIndex === 0
            fadeDuration: intro.fadeDuration
            objectName: "LanguagePage"
            IntroContentPage {
                anchors.fill: parent
                iconName: "language"
                title: L10n.current.text("Choose language", "Выберите язык")
                body: L10n.current.text("Select the language for the application.", "Выберите язык приложения.")

                GlassCard {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 360
                    height: languageRows.height
                    Column {
                        id: languageRows
                        width: parent.width
                        ChoiceRow {
                            objectName: "introEnglishRow"
                            width: parent.width
                            iconName: "language"
                            label: "English"
                            checked: LocaleNotifier.languageCode === "en"
                            onChosen: LocaleNotifier.chooseLanguage("en")
                        }
                        AppDivider { width: parent.width }
                        ChoiceRow {
                            objectName: "introRussianRow"
                            width: parent.width
                            iconName: "language"
                            label: L10n.current.text("Russian", "Русский")
                            checked: LocaleNotifier.languageCode === "ru"
                            onChosen: LocaleNotifier.chooseLanguage("ru")
                        }
                    }
                }
            }
        }

        IntroFadingPage {
            anchors.fill: parent
            current: intro.currentIndex === 1
            fadeDuration: intro.fadeDuration
            objectName: "WelcomePage"
            IntroContentPage {
                anchors.fill: parent
                iconName: "wifi_tethering"
                title: L10n.current.text("Welcome to KORVANE", "Добро пожаловать в KORVANE")
                body: L10n.current.text("Connect and manage your IoT devices with ease.",
                                        "Подключайте и управляйте своими IoT-устройствами с легкостью.")
            }
        }

        IntroFadingPage {
            id: permissionsPage
            anchors.fill: parent
            current: intro.currentIndex === 2
            fadeDuration: intro.fadeDuration
            objectName: "PermissionsPage"
            // each time the page comes up, right after it is drawn, it asks for the current
            // permission status (the user may have changed it in the system's settings meanwhile)
            onCurrentChanged: {
                if (current) {
                    // (qmllint of Qt 6.4 takes Qt.callLater for a property)
                    Qt.callLater(function () { // qmllint disable
                        if (permissionsPage.current && intro.bluetoothPermissionBloc)
                            intro.bluetoothPermissionBloc.checkBluetoothPermission()
                    })
                }
            }
            IntroContentPage {
                anchors.fill: parent
                iconName: "shield"
                title: L10n.current.text("App Permissions", "Разрешения")
                body: L10n.current.text("We need permissions to scan for and connect to your devices.",
                                        "Нам нужны разрешения для сканирования и подключения к вашим устройствам.")

                StatusCardWithAction {
                    objectName: "permissionsStatus"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !intro.permissionFailed
                    ok: intro.permissionGranted
                    actionDisabled: intro.permissionPermanentlyDenied
                    title: intro.permissionPermanentlyDenied
                           ? L10n.current.text("You have permanently denied Bluetooth permission. Go to settings and allow there.",
                                      "Вы навсегда запретили включение Bluetooth. Перейдите в настройки и разрешите там.")
                           : L10n.current.text("Bluetooth permissions", "Разрешения Bluetooth")
                    actionLabel: L10n.current.text("Grant Permissions", "Разрешить")
                    action: function () {
                        if (intro.bluetoothPermissionBloc) intro.bluetoothPermissionBloc.requestBluetoothPermission()
                    }
                }
            }
        }

        IntroFadingPage {
            anchors.fill: parent
            current: intro.currentIndex === 3
            fadeDuration: intro.fadeDuration
            objectName: "LocationPage"
            IntroContentPage {
                anchors.fill: parent
                iconName: "location_on"
                title: L10n.current.text("Location Services", "Службы определения местоположения")
                body: L10n.current.text("We need location services to scan for and connect to your devices.",
                                        "Нам нужны службы определения местоположения для сканирования и подключения к вашим устройствам.")

                StatusCardWithAction {
                    objectName: "locationStatus"
                    anchors.horizontalCenter: parent.horizontalCenter
                    ok: intro.locationOn
                    title: L10n.current.text("Location Services", "Службы определения местоположения")
                    actionLabel: L10n.current.text("Open settings", "Настройки")
                    action: function () {
                        if (intro.locationStatusBloc) intro.locationStatusBloc.enableLocation()
                    }
                }
            }
        }

        IntroFadingPage {
            anchors.fill: parent
            current: intro.currentIndex === 4
            fadeDuration: intro.fadeDuration
            objectName: "BluetoothPage"
            IntroContentPage {
                anchors.fill: parent
                iconName: "bluetooth"
                title: "Bluetooth"
                body: L10n.current.text("KORVANE needs Bluetooth to connect to your devices.",
                                        "KORVANE нужен Bluetooth для подключения к вашим устройствам.")

                StatusCardWithAction {
                    id: bluetoothCard
                    objectName: "bluetoothStatus"
                    anchors.horizontalCenter: parent.horizontalCenter
                    ok: intro.bluetoothUnchecked || intro.bluetoothOn
                    title: "Bluetooth"
                    // without an adapter, the Bluetooth service or the permission, switching on
                    // cannot work: the user acts in the system and checks again
                    actionLabel: intro.bluetoothCanSwitchOn ? L10n.current.text("Enable Bluetooth", "Включить Bluetooth")
                                                            : L10n.current.text("Check again", "Проверить снова")
                    action: function () {
                        if (!intro.bluetoothStatusBloc)
                            return
                        if (intro.bluetoothCanSwitchOn)
                            intro.bluetoothStatusBloc.enableBluetooth()
                        else
                            intro.bluetoothStatusBloc.checkBluetoothStatus()
                    }

                    BluetoothCauseText {
                        id: bluetoothCauseText
                        width: Math.min(implicitWidth, 520)
                        cause: intro.bluetoothCause
                        actionLabel: bluetoothCard.actionLabel
                    }
                }
            }
        }

        IntroFadingPage {
            anchors.fill: parent
            current: intro.currentIndex === 5
            fadeDuration: intro.fadeDuration
            objectName: "CompletePage"
            IntroContentPage {
                anchors.fill: parent
                iconName: "check_circle"
                iconColor: Theme.colors.success
                title: L10n.current.text("Setup Complete!", "Настройка завершена!")
                body: L10n.current.text("You're all set to start using KORVANE.", "Всё готово к использованию KORVANE.")
            }
        }
    }

    // six dots, the current one in the accent colour
    Row {
        id: indicator
        objectName: "pageIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: buttons.top
        anchors.bottomMargin: Theme.spacing.lg
        Repeater {
            model: intro.pageCount
            Item {
                id: dot
                required property int index
                width: 20
                height: 10
                Rectangle {
                    objectName: "pageDot" + dot.index
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    radius: 5
                    color: dot.index === intro.currentIndex ? Theme.colors.primary : Theme.fixedColors.pageDot
                }
            }
        }
    }

    Item {
        id: buttons
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing.xl
        height: Math.max(backButton.implicitHeight, nextButton.implicitHeight)

        Item {
            anchors.left: parent.left
            width: 80
            height: parent.height
            visible: intro.currentIndex === 0
        }
        OutlinedButton {
            id: backButton
            objectName: "introBackButton"
            anchors.left: parent.left
            visible: intro.currentIndex > 0
            text: L10n.current.text("Back", "Назад")
            onClicked: intro.goToPreviousPage()
        }
        Button {
            id: nextButton
            objectName: "introNextButton"
            anchors.right: parent.right
            visible: intro.currentIndex < 5
            text: L10n.current.text("Next", "Далее")
            onClicked: intro.goToNextPage()
        }
        Button {
            objectName: "getStartedButton"
            anchors.right: parent.right
            visible: intro.currentIndex === 5
            enabled: intro.canProceed
            text: L10n.current.text("Get Started", "Начать")
            onClicked: intro.complete()
        }
    }
}
