import QtQuick
import Footstation

// A text the station writes (TextElement), drawn large.
TextElement {
    id: readout
    property color tint: Theme.text
    property int pixelSize: Theme.big
    property alias horizontalAlignment: label.horizontalAlignment
    // Shown instead of the station's text while set (a device that sends nothing: "no data").
    property string placeholder: ""

    width: 220
    height: label.implicitHeight

    Text {
        id: label
        anchors.fill: parent
        text: readout.placeholder.length > 0 ? readout.placeholder : readout.text
        color: readout.placeholder.length > 0 ? Theme.textFaint : readout.tint
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.font; font.pixelSize: readout.pixelSize; font.bold: true
    }
}
