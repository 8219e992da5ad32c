import QtQuick
import Korvane.Common
import Korvane.Connect

// A read or write that failed: its reason, copy and retry (a full read again).
FailureReasonView {
    objectName: "sensorSettingsError"

    centred: true
    iconName: "error"
    iconSize: Theme.icons.xl
    title: L10n.current.text("Failed to load device settings", "Не удалось загрузить настройки")
    defaultReason: L10n.current.text("Unable to connect to your device. Please check your connection and try again.",
                                     "Не удалось подключиться к устройству. Проверьте подключение и попробуйте снова.")
    actionObjectName: "retryButton"
    actionIcon: "refresh"
    actionText: L10n.current.text("Retry Connection", "Повторить подключение")
}
