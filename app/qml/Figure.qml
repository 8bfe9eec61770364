import QtQuick
import Footstation

// A figure the review writes (TextElement): a caption and the value the station formatted, with
// an optional unit after it.
TextElement {
    id: figure
    property string caption
    property string unit
    property color tint: Theme.text
    property int pixelSize: 30

    width: 220
    height: captionText.implicitHeight + valueText.implicitHeight + 2

    Text {
        id: captionText
        text: figure.caption
        color: Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.small
    }
    Text {
        id: valueText
        y: captionText.implicitHeight + 2
        text: figure.text.length > 0 ? figure.text + figure.unit : "–"
        color: figure.tint
        font.family: Theme.font; font.pixelSize: figure.pixelSize; font.bold: true
    }
}
