import QtQuick
import Footstation

// A figure the review writes (TextElement): a caption and the value the station formatted, with
// an optional unit after it: a sign (`unit`, "%") or words in a smaller type (`unitWords`).
TextElement {
    id: figure
    property string caption
    property string unit
    property string unitWords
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
    // A unit in words after the value, smaller ("32 total units").
    Text {
        anchors.left: valueText.right; anchors.leftMargin: 6
        anchors.baseline: valueText.baseline
        visible: figure.unitWords.length > 0 && figure.text.length > 0
        text: figure.unitWords
        color: Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.small
    }
}
