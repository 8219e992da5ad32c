import QtQuick
import Korvane.Pages

// How long ago the last advertisement arrived; the text advances every second while shown.
SensorChip {
    id: chip

    // microseconds since the epoch
    property double timeStamp: 0
    property int tick: 0

    objectName: "timeSinceChip"
    iconName: "timer"
    tint: DeviceCardFormat.grey(700)
    text: (tick, DeviceCardFormat.timeSince(timeStamp))

    Timer {
        interval: 1000
        repeat: true
        running: chip.visible
        onTriggered: chip.tick++
    }
}
