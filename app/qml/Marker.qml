import QtQuick
import Footstation

// A centre-of-pressure marker: a coloured disc with a light rim, its centre exactly at the point.
// `size` is in screen pixels of the reference canvas; `unit` is how many of the parent's own units
// make one pixel (a marker inside a scaled panel).
ScreenElement {
    id: marker
    property color tint: Theme.left
    property real size: 46
    property real unit: 1
    property bool live: true

    width: size * unit
    height: size * unit

    Rectangle {
        anchors.centerIn: parent
        width: parent.width * 1.55; height: width; radius: width / 2
        color: marker.tint
        opacity: marker.live ? 0.18 : 0.0
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: marker.live ? marker.tint : Theme.textFaint
        border.color: "#FFFFFF"
        border.width: 4 * marker.unit
    }
}
