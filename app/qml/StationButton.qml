import QtQuick
import Footstation

// A touch-sized button. Pointer events go to the station button inside (ButtonElement); `clicked`
// follows its click event list.
ButtonElement {
    id: button
    property string text
    property color tint: Theme.accent
    property bool primary: true
    property bool checked: false

    width: Math.max(160, label.implicitWidth + 56)
    height: Theme.touch
    // Reached with Tab, pressed with Space or Return; the focused button wears a ring.
    activeFocusOnTab: true
    Keys.onSpacePressed: (event) => { event.accepted = true; button.activate() }
    Keys.onReturnPressed: (event) => { event.accepted = true; button.activate() }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        opacity: button.interactable ? 1.0 : 0.45
        color: button.primary || button.checked
               ? (button.pressed ? Qt.darker(button.tint, 1.3) : button.hovered ? Qt.lighter(button.tint, 1.12) : button.tint)
               : (button.pressed ? "#22303F" : button.hovered ? "#1E2A37" : "transparent")
        border.color: button.primary || button.checked ? "transparent" : Theme.cardBorder
        border.width: 2
        Behavior on color { ColorAnimation { duration: 90 } }
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        color: button.primary || button.checked ? "#FFFFFF" : Theme.text
        opacity: button.interactable ? 1.0 : 0.6
        font.family: Theme.font; font.pixelSize: Theme.body; font.bold: true
    }
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -5
        radius: height / 2
        color: "transparent"
        border.color: Theme.text; border.width: 3
        visible: button.activeFocus
    }
}
