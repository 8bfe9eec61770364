import QtQuick
import Footstation

// One pressure mat's image: a 32 × 32 grid of cells coloured by the station (the grid is the
// pressure image's cell template), on a dark plate, with the mat's name and state.
Item {
    id: root
    property string name
    property var link
    readonly property alias grid: grid
    readonly property bool hasError: link && link.error.length > 0
    // Silent for half a second: the image shown is old.
    readonly property bool live: link ? !link.stale : false

    Rectangle {
        id: plate
        width: parent.width; height: width
        radius: 10
        color: Theme.inset
        border.color: root.live ? Theme.cardBorder : Theme.cardBorder
        border.width: 2
        CellGrid {
            id: grid
            objectName: root.objectName + "Grid"
            anchors.fill: parent
            anchors.margins: 6
            columns: 32
            gap: 1
            opacity: root.live ? 1 : 0.3
            color: "transparent"
        }
        Text {
            anchors.centerIn: parent
            visible: !root.live
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.hasError ? "mat not connected" : "no data from the mat"
            color: root.hasError ? Theme.bad : Theme.warn
            font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
        }
    }
    Text {
        anchors.top: plate.bottom; anchors.topMargin: 8
        anchors.horizontalCenter: plate.horizontalCenter
        width: Math.min(implicitWidth, root.width)
        elide: Text.ElideRight
        text: root.name + (root.live ? " · " + Math.round(root.link.rate) + " Hz" : "")
        color: Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.small
    }
}
