import QtQuick
import Footstation

// The video's seek slider (0 … 1 of its duration): the review writes its value while playing; the
// operator drags it. Pressing calls `pressed` after moving the value there, releasing `released`.
SliderElement {
    id: bar
    signal pressedOnBar()
    signal releasedOnBar()
    property color tint: Theme.accent

    from: 0; to: 1
    height: 44

    Rectangle {
        id: track
        x: 0; y: (bar.height - height) / 2
        width: bar.width; height: 10; radius: 5
        color: Theme.inset
        border.color: Theme.cardBorder; border.width: 1
        Rectangle {
            width: bar.position * track.width; height: parent.height; radius: 5
            color: bar.tint
        }
    }
    Rectangle {
        width: 26; height: 26; radius: 13
        x: bar.position * track.width - width / 2
        y: (bar.height - height) / 2
        color: Theme.text
        border.color: bar.tint; border.width: 4
    }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        function fraction(mx) { return Math.max(0, Math.min(1, mx / width)) }
        onPressed: (mouse) => { bar.value = fraction(mouse.x); bar.pressedOnBar() }
        onPositionChanged: (mouse) => { if (pressed) bar.value = fraction(mouse.x) }
        onReleased: bar.releasedOnBar()
        onCanceled: bar.releasedOnBar()
    }
}
