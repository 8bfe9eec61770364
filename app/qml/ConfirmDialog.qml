import QtQuick
import Footstation

// A confirmation over the page: a question, what it is about, an error when the action failed,
// and confirm and cancel (Escape cancels). It catches every pointer event outside its box so
// nothing behind it is touched while it is open, and keeps the keyboard while it is shown: the
// focus starts on Cancel and Tab goes round its two buttons.
DialogScope {
    id: dialog
    firstItem: cancelButton
    onEscaped: dialog.cancelled()
    property string question
    property string detail
    property string error
    property string confirmText: "Delete"
    signal confirmed()
    signal cancelled()

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: 720
        height: content.implicitHeight + 48
        radius: Theme.radius
        color: Theme.card
        border.color: Theme.cardBorder; border.width: 2
        Column {
            id: content
            x: 24; y: 24
            width: parent.width - 48
            spacing: 16
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: dialog.question
                color: Theme.text
                font.family: Theme.font; font.pixelSize: Theme.title; font.bold: true
            }
            Text {
                width: parent.width
                visible: text.length > 0
                wrapMode: Text.Wrap
                text: dialog.detail
                color: Theme.textDim
                font.family: Theme.font; font.pixelSize: Theme.body
            }
            Text {
                objectName: "dialogError"
                width: parent.width
                visible: text.length > 0
                wrapMode: Text.Wrap
                text: dialog.error
                color: Theme.bad
                font.family: Theme.font; font.pixelSize: Theme.small
            }
            Row {
                anchors.right: parent.right
                spacing: 16
                StationButton {
                    id: cancelButton
                    objectName: "cancelButton"
                    text: "Cancel  (Esc)"
                    primary: false
                    onClicked: dialog.cancelled()
                }
                StationButton {
                    objectName: "confirmButton"
                    text: dialog.confirmText
                    tint: Theme.bad
                    onClicked: dialog.confirmed()
                }
            }
        }
    }
}
