import QtQuick
import Footstation

// A read-out slider: a track with the value's position, the range's middle marked, and the value
// written beside it. The station writes the value (SliderElement); the scene only draws it.
SliderElement {
    id: slider
    property bool vertical: false
    property color tint: Theme.accent
    property string label
    property int decimals: 0
    property string unit
    property bool showValue: true
    // Fill from the middle of the range (signed values) or from its start (shares).
    property bool fromMiddle: from < 0 && to > 0
    readonly property real middle: fromMiddle ? 0.5 : 0.0

    width: vertical ? 48 : 300
    height: vertical ? 300 : 48

    Item {
        id: track
        // Along the slider: x for horizontal, y (upwards) for vertical.
        readonly property real length: slider.vertical ? height : width
        x: slider.vertical ? (slider.width - 10) / 2 : 0
        y: slider.vertical ? 0 : 6
        width: slider.vertical ? 10 : slider.width
        height: slider.vertical ? slider.height : 10

        Rectangle { anchors.fill: parent; radius: 5; color: Theme.inset; border.color: Theme.cardBorder; border.width: 1 }
        Rectangle {
            // The filled part between the middle (or the start) and the value.
            readonly property real a: Math.min(slider.middle, slider.position) * track.length
            readonly property real b: Math.max(slider.middle, slider.position) * track.length
            radius: 5
            color: slider.tint
            opacity: 0.85
            x: slider.vertical ? 0 : a
            y: slider.vertical ? track.length - b : 0
            width: slider.vertical ? track.width : b - a
            height: slider.vertical ? b - a : track.height
        }
        Rectangle {
            visible: slider.fromMiddle
            color: Theme.textDim
            width: slider.vertical ? 20 : 2
            height: slider.vertical ? 2 : 20
            x: slider.vertical ? -5 : track.length / 2 - 1
            y: slider.vertical ? track.length / 2 - 1 : -5
        }
        Rectangle {
            // The handle.
            width: 22; height: 22; radius: 11
            color: Theme.text
            border.color: slider.tint; border.width: 4
            x: slider.vertical ? (track.width - width) / 2 : slider.position * track.length - width / 2
            y: slider.vertical ? track.length - slider.position * track.length - height / 2 : (track.height - height) / 2
        }
    }
    Text {
        visible: !slider.vertical
        anchors.left: parent.left
        y: 24
        text: slider.label
        color: Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.small
    }
    Text {
        visible: !slider.vertical && slider.showValue
        anchors.right: parent.right
        y: 24
        text: slider.value.toFixed(slider.decimals) + slider.unit
        color: Theme.text
        font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
    }
}
