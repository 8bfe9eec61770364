import QtQuick
import QtQuick.Controls
import Footstation

// A labelled text field of the station's dialogs, with the reason beside it when what was typed
// is refused (`error`, from C++).
Column {
    id: field
    property string label
    property string error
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
        background: Rectangle {
            color: Theme.inset; radius: 8; border.width: 2
            border.color: field.error !== "" ? Theme.bad : input.activeFocus ? Theme.accent : Theme.cardBorder
        }
    }
    Text {
        objectName: field.objectName !== "" ? field.objectName + "Error" : ""
        width: field.width
        visible: field.error !== ""
        text: field.error
        color: Theme.bad
        wrapMode: Text.WordWrap
        font.family: Theme.font; font.pixelSize: Theme.small
    }
}
