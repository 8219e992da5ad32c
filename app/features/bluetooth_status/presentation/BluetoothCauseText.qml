import QtQuick
import Korvane.Common

// Why Bluetooth cannot be used and what the user can do, in the chosen language; nothing when the
// cause is not known. `cause`: the status adapter's word ("noAdapter", "adapterOff",
// "serviceNotRunning", "noPermission").
AppText {
    objectName: "bluetoothCauseText"
    property string cause: ""

    visible: text.length > 0
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    textStyle: Theme.textTheme.bodyMedium
    text: {
        switch (cause) {
        case "noAdapter":
            return L10n.current.text("No Bluetooth adapter was found. Plug one in or enable it in the system, then press Retry.",
                                     "Адаптер Bluetooth не найден. Подключите его или включите в системе, затем нажмите Retry.")
        case "adapterOff":
            return L10n.current.text("The Bluetooth adapter is switched off. Press Retry to switch it on, or switch it on in the system settings.",
                                     "Адаптер Bluetooth выключен. Нажмите Retry, чтобы включить его, или включите его в настройках системы.")
        case "serviceNotRunning":
            return L10n.current.text("The system's Bluetooth service is not running. Start it (or ask an administrator), then press Retry.",
                                     "Служба Bluetooth системы не запущена. Запустите её (или попросите администратора), затем нажмите Retry.")
        case "noPermission":
            return L10n.current.text("This user may not use Bluetooth. Ask an administrator for access, then press Retry.",
                                     "Этому пользователю не разрешено использовать Bluetooth. Попросите доступ у администратора, затем нажмите Retry.")
        }
        return ""
    }
}
