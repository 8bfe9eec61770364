import QtQuick
import Footstation

// A labelled row of choices, one of them picked (or none: ""); a tap on the picked one clears it.
Column {
    id: row
    property string label
    property var choices: []
    property string value
    spacing: 4
    Text {
        text: row.label
        color: Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.small
    }
    Flow {
        width: row.width
        spacing: 8
        Repeater {
            model: row.choices
            StationButton {
                required property string modelData
                objectName: "choice_" + modelData.replace(/ /g, "_")
                text: modelData
                primary: false
                checked: row.value === modelData
                onClicked: row.value = row.value === modelData ? "" : modelData
            }
        }
    }
}
