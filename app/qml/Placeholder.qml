import QtQuick
import QtQuick.Shapes
import Footstation

// A place of the screen whose content comes with a later version: a dashed frame that says so.
Item {
    id: root
    property string label
    property string detail

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.textFaint
            strokeWidth: 2
            strokeStyle: ShapePath.DashLine
            dashPattern: [6, 5]
            fillColor: "transparent"
            startX: 1; startY: 1
            PathLine { x: root.width - 1; y: 1 }
            PathLine { x: root.width - 1; y: root.height - 1 }
            PathLine { x: 1; y: root.height - 1 }
            PathLine { x: 1; y: 1 }
        }
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.label
            color: Theme.textDim
            font.family: Theme.font; font.pixelSize: Theme.body; font.bold: true
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.detail
            color: Theme.textFaint
            font.family: Theme.font; font.pixelSize: Theme.small
        }
    }
}
