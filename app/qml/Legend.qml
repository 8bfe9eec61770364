import QtQuick
import Footstation

// The 3D foot view's legend: which marker is which foot.
Row {
    spacing: 18
    Repeater {
        model: [["left", Theme.left], ["right", Theme.right], ["both", Theme.combined]]
        Row {
            required property var modelData
            spacing: 6
            Rectangle {
                width: 14; height: 14; radius: 7
                color: parent.modelData[1]
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: parent.modelData[0]
                color: Theme.textDim
                font.family: Theme.font; font.pixelSize: Theme.small
            }
        }
    }
}
