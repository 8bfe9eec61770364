import QtQuick
import Footstation

// One foot plate: the plate with its centre lines, the foot image and, on it, the foot's
// centre-of-pressure marker. The marker lives in plate units: `plateHalfWidth` units from the
// centre is the plate's side edge and `plateHalfLength` its front or back edge, whatever size the
// plate is drawn at.
Item {
    id: panel
    property bool mirrored: false
    property color tint: Theme.left
    property string name
    property bool live: true
    property string status
    property real plateHalfWidth: 548
    property real plateHalfLength: 1057
    readonly property alias image: footImage
    readonly property alias marker: marker
    // Plate units per reference pixel.
    readonly property real unit: 2 * plateHalfLength / height
    readonly property color gridColor: Theme.plateLine

    width: height * plateHalfWidth / plateHalfLength

    Rectangle {
        id: plate
        anchors.fill: parent
        radius: 20
        color: Theme.plate
        border.color: panel.live ? Qt.darker(panel.tint, 1.6) : Theme.cardBorder
        border.width: 2
        // Centre lines and the half-way lines of the plate.
        Repeater {
            model: [0.25, 0.5, 0.75]
            Rectangle {
                required property real modelData
                x: 0; width: plate.width; height: modelData === 0.5 ? 2 : 1
                y: plate.height * modelData
                color: panel.gridColor
            }
        }
        Repeater {
            model: [0.25, 0.5, 0.75]
            Rectangle {
                required property real modelData
                y: 0; height: plate.height; width: modelData === 0.5 ? 2 : 1
                x: plate.width * modelData
                color: panel.gridColor
            }
        }
    }

    // The foot image: the station sets it back to its place when a person steps on or off.
    ScreenElement {
        id: footImage
        width: panel.width
        height: panel.height
        anchoredX: 0
        anchoredY: 0

        FootShape {
            anchors.fill: parent
            anchors.margins: 18
            mirrored: panel.mirrored
        }
        Item {
            id: plateSpace
            width: 2 * panel.plateHalfWidth
            height: 2 * panel.plateHalfLength
            anchors.centerIn: parent
            scale: 1 / panel.unit
            Marker {
                id: marker
                objectName: panel.objectName + "Marker"
                tint: panel.tint
                unit: panel.unit
                live: panel.live
                anchoredX: 0
                anchoredY: 0
            }
        }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 14
        width: parent.width - 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: panel.status
        visible: text.length > 0
        color: Theme.warn
        font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
    }
}
