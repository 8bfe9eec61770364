import QtQuick
import QtQuick.Controls
import Footstation

// A labelled text field of the station's dialogs.
Column {
    id: field
    property string label
    property alias text: input.text
    property alias placeholder: input.placeholderText
    property alias input: input
    spacing: 4
    Text {
        text: field.label
        color: Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.small
    }
    TextField {
        id: input
        width: field.width
        font.family: Theme.font; font.pixelSize: Theme.body
        color: Theme.text
        placeholderTextColor: Theme.textFaint
        background: Rectangle { color: Theme.inset; radius: 8; border.color: input.activeFocus ? Theme.accent : Theme.cardBorder; border.width: 2 }
    }
}
