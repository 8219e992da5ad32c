import QtQuick
import Korvane.Common
import Korvane.Connect

// A read or write that failed: its reason, copy and retry (a full read again). After a write the
// title says the sensor did not take the new interval, and reading again shows the one it holds.
FailureReasonView {
    objectName: "sensorSettingsError"

    // the failure ended a write
    property bool writeFailed: false

    centred: true
    iconName: "error"
    iconSize: Theme.icons.xl
    title: writeFailed
           ? L10n.current.text("The sensor did not take the new interval", "Датчик не принял новый интервал")
           : L10n.current.text("Failed to load device settings", "Не удалось загрузить настройки")
    defaultReason: L10n.current.text("Unable to connect to your device. Please check your connection and try again.",
                                     "Не удалось подключиться к устройству. Проверьте подключение и попробуйте снова.")
    actionObjectName: "retryButton"
    actionIcon: "refresh"
    actionText: writeFailed ? L10n.current.text("Read the interval again", "Прочитать интервал снова")
                            : L10n.current.text("Retry Connection", "Повторить подключение")
}
