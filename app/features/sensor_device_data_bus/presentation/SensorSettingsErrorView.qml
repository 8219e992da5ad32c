import QtQuick
import Korvane.Common
import Korvane.Connect

// A read or write that failed: its reason, copy and retry (a full read again).
FailureReasonView {
    objectName: "sensorSettingsError"

    function tr(english, russian) {
        return L10n.isRussian ? russian : english
    }

    centred: true
    iconName: "error"
    iconSize: Theme.icons.xl
    title: tr("Failed to load device settings", "Не удалось загрузить настройки")
    defaultReason: tr("Unable to connect to your device. Please check your connection and try again.",
                      "Не удалось подключиться к устройству. Проверьте подключение и попробуйте снова.")
    actionObjectName: "retryButton"
    actionIcon: "refresh"
    actionText: tr("Retry Connection", "Повторить подключение")
}
