import QtQuick
import Footstation

// A text the station writes (TextElement), drawn large.
TextElement {
    id: readout
    property color tint: Theme.text
    property int pixelSize: Theme.big
    property alias horizontalAlignment: label.horizontalAlignment

    width: 220
    height: label.implicitHeight

    Text {
        id: label
        anchors.fill: parent
        text: readout.text
        color: readout.tint
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.font; font.pixelSize: readout.pixelSize; font.bold: true
    }
}
