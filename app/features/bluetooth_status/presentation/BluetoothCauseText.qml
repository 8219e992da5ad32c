import QtQuick
import Korvane.Common

// Why Bluetooth cannot be used and what the user can do, in the chosen language; nothing when the
// cause is not known. `cause`: the status adapter's word ("noAdapter", "adapterOff",
// "serviceNotRunning", "noPermission"). Where switching the adapter on from here cannot help, the
// first sentence says so. `actionLabel`: the button the advice sends the user to.
AppText {
    objectName: "bluetoothCauseText"
    property string cause: ""
    property string actionLabel: "Retry"
    // what is wrong, without the advice
    readonly property string summary: {
        switch (cause) {
        case "noAdapter":
            return L10n.current.text("No Bluetooth adapter was found, so there is nothing to switch on.",
                                     "Адаптер Bluetooth не найден, поэтому включать нечего.")
        case "adapterOff":
            return L10n.current.text("The Bluetooth adapter is switched off.", "Адаптер Bluetooth выключен.")
        case "serviceNotRunning":
            return L10n.current.text("The system's Bluetooth service is not running, so Bluetooth cannot be switched on from here.",
                                     "Служба Bluetooth системы не запущена, поэтому отсюда Bluetooth не включить.")
        case "noPermission":
            return L10n.current.text("This user may not use Bluetooth, so it cannot be switched on from here.",
                                     "Этому пользователю не разрешено использовать Bluetooth, поэтому отсюда его не включить.")
        }
        return ""
    }
    readonly property string advice: {
        switch (cause) {
        case "noAdapter":
            return L10n.current.text("Plug one in or enable it in the system, then press %1.",
                                     "Подключите его или включите в системе, затем нажмите %1.").arg(actionLabel)
        case "adapterOff":
            return L10n.current.text("Press %1 to switch it on, or switch it on in the system settings.",
                                     "Нажмите %1, чтобы включить его, или включите его в настройках системы.").arg(actionLabel)
        case "serviceNotRunning":
            return L10n.current.text("Start it (or ask an administrator), then press %1.",
                                     "Запустите её (или попросите администратора), затем нажмите %1.").arg(actionLabel)
        case "noPermission":
            return L10n.current.text("Ask an administrator for access, then press %1.",
                                     "Попросите доступ у администратора, затем нажмите %1.").arg(actionLabel)
        }
        return ""
    }

    visible: text.length > 0
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    textStyle: Theme.textTheme.bodyMedium
    text: summary.length > 0 ? summary + " " + advice : ""
}
