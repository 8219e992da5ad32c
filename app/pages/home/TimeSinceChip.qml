import QtQuick
import Korvane.Pages

// How long ago the last advertisement arrived; the text advances with the cards' shared second
// tick (every age on screen in the same frame).
SensorChip {
    id: chip

    // microseconds since the epoch
    property double timeStamp: 0

    objectName: "timeSinceChip"
    iconName: "timer"
    tint: DeviceCardFormat.grey(700)
    text: (DeviceCardFormat.secondTick, DeviceCardFormat.timeSince(timeStamp))
}
