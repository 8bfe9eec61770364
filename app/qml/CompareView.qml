import QtQuick
import Footstation

// Comparing recordings: choose two or more of the data folder's recordings on the left; their
// measures stand side by side (each in its colour), with each one's ratio to the first (for an
// eyes-open and an eyes-closed trial: closed over open, headed "Romberg quotient (closed /
// open)"), and their stabilograms lie over each other on one scale. `conditions` maps recording
// names to their conditions; without one, a recording's trial in `trials` (the catalogue) gives it,
// and once a recording of a subject is chosen only that subject's recordings are offered. It lies over its parent,
// hidden until open(), with a Close button.
Rectangle {
    id: overlay
    readonly property alias comparison: comparison
    property alias conditions: comparison.conditions
    property alias trials: comparison.trials
    readonly property var colors: ["#4CB8F5", "#F2A444", "#7BD88F", "#C792EA", "#F07178", "#E6DB74"]
    function open() { comparison.refresh(); visible = true }

    anchors.fill: parent
    visible: false
    color: "#E00D141C"
    MouseArea { anchors.fill: parent }  // the page below takes no clicks meanwhile

    Card {
        id: view
        readonly property var colors: overlay.colors
        anchors.centerIn: parent
        width: Math.min(1800, parent.width - 40); height: Math.min(880, parent.height - 40)
        title: "Compare recordings"
        subtitle: comparison.loading ? "reading the recordings …"
                  : comparison.chosen.length < 2 ? "choose two or more recordings"
                                               : comparison.chosen.length + " recordings, each over its whole length"
                                                 + (comparison.subject !== "" ? " · subject " + comparison.subject : "")

        RecordingComparison { id: comparison }

        // The recordings to choose from.
        Rectangle {
            id: listBox
            x: 16; y: 0; width: 420; height: parent.height - 16
            color: Theme.inset; radius: 8; border.color: Theme.cardBorder
            ListView {
                id: recordings
                objectName: "compareRecordings"
                anchors.fill: parent; anchors.margins: 8
                clip: true
                spacing: 4
                model: comparison.available
                delegate: Rectangle {
                    id: entry
                    required property string modelData
                    readonly property int chosenIndex: comparison.chosen.indexOf(modelData)
                    objectName: "compareEntry_" + modelData
                    width: recordings.width; height: 44; radius: 6
                    color: chosenIndex >= 0 ? Theme.plate : "transparent"
                    border.color: chosenIndex >= 0 ? view.colors[chosenIndex % view.colors.length] : Theme.cardBorder
                    Rectangle {
                        x: 10; anchors.verticalCenter: parent.verticalCenter
                        width: 22; height: 22; radius: 11
                        color: entry.chosenIndex >= 0 ? view.colors[entry.chosenIndex % view.colors.length] : "transparent"
                        border.color: Theme.textDim
                        Text {
                            anchors.centerIn: parent
                            text: entry.chosenIndex >= 0 ? entry.chosenIndex + 1 : ""
                            color: Theme.background
                            font.family: Theme.font; font.pixelSize: 13; font.bold: true
                        }
                    }
                    Text {
                        x: 42; width: parent.width - 50; anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData
                        color: Theme.text
                        elide: Text.ElideMiddle
                        font.family: Theme.font; font.pixelSize: 15
                    }
                    MouseArea { anchors.fill: parent; onClicked: comparison.toggle(entry.modelData) }
                }
            }
        }

        // The measures side by side, then the ratios.
        Item {
            id: table
            x: listBox.x + listBox.width + 16; y: 30
            width: view.width - x - 520; height: parent.height - 46
            readonly property int count: comparison.chosen.length
            // The recording the ratios divide by.
            readonly property int base: comparison.rows.length > 0 ? Math.max(0, comparison.rows[0].ratios.indexOf("")) : 0
            readonly property real labelWidth: 260
            readonly property real cell: Math.max(70, Math.min(130, (width - labelWidth) / Math.max(1, 2 * count - 1)))
            Row {
                id: heading
                height: 30
                Item { width: table.labelWidth; height: 1 }
                Repeater {
                    model: table.count
                    Text {
                        required property int index
                        width: table.cell; horizontalAlignment: Text.AlignRight
                        text: index + 1
                        color: view.colors[index % view.colors.length]
                        font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
                    }
                }
                // Each ratio's column: which recording over which.
                Repeater {
                    model: table.count
                    Text {
                        required property int index
                        visible: index !== table.base
                        width: visible ? table.cell : 0; horizontalAlignment: Text.AlignRight
                        text: (index + 1) + " / " + (table.base + 1)
                        color: Theme.warn
                        font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
                    }
                }
            }
            Text {
                objectName: "ratioHeading"
                x: table.labelWidth + table.cell * table.count; y: -26
                width: table.cell * Math.max(1, table.count - 1); horizontalAlignment: Text.AlignRight
                visible: table.count > 1
                text: comparison.ratioHeading
                color: Theme.warn
                font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
            }
            ListView {
                anchors.top: heading.bottom; anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                model: comparison.rows
                delegate: Row {
                    id: row
                    required property var modelData
                    required property int index
                    height: 25
                    Text {
                        width: table.labelWidth
                        text: row.modelData.label + (row.modelData.unit !== "" ? " (" + row.modelData.unit + ")" : "")
                        color: row.modelData.frequency ? Theme.textFaint : Theme.textDim
                        elide: Text.ElideRight
                        font.family: Theme.font; font.pixelSize: 15
                    }
                    Repeater {
                        model: row.modelData.values
                        Text {
                            required property string modelData
                            required property int index
                            objectName: "compareCell_" + row.modelData.key + "_" + index
                            width: table.cell; horizontalAlignment: Text.AlignRight
                            text: modelData
                            color: Theme.text
                            font.family: Theme.font; font.pixelSize: 15
                        }
                    }
                    Repeater {
                        model: row.modelData.ratios
                        Text {
                            required property string modelData
                            required property int index
                            objectName: "compareRatio_" + row.modelData.key + "_" + index
                            visible: modelData !== ""
                            width: visible ? table.cell : 0; horizontalAlignment: Text.AlignRight
                            text: modelData
                            color: Theme.warn
                            font.family: Theme.font; font.pixelSize: 15
                        }
                    }
                }
            }
        }

        // The stabilograms over each other, and which foot.
        Rectangle {
            id: plotBox
            anchors.right: parent.right; anchors.rightMargin: 16; y: 0
            width: 480; height: 480
            color: Theme.inset; radius: 8; border.color: Theme.cardBorder
            ComparisonPlot {
                objectName: "comparisonPlot"
                anchors.fill: parent; anchors.margins: 10
                comparison: comparison
                colors: view.colors
                axisColor: Theme.plateLine
            }
            Text {
                x: 12; y: 8
                text: "forwards ↑   right →"
                color: Theme.textFaint
                font.family: Theme.font; font.pixelSize: 14
            }
        }
        Row {
            anchors.top: plotBox.bottom; anchors.topMargin: 12
            anchors.horizontalCenter: plotBox.horizontalCenter
            spacing: 10
            Repeater {
                model: [{ name: "left", title: "Left" }, { name: "right", title: "Right" }, { name: "combined", title: "Both" }]
                StationButton {
                    required property var modelData
                    required property int index
                    objectName: "compareFoot_" + modelData.name
                    width: 140
                    text: modelData.title
                    primary: false
                    checked: comparison.foot === index
                    onClicked: comparison.foot = index
                }
            }
        }
        Text {
            anchors.left: plotBox.left; anchors.right: plotBox.right
            anchors.bottom: parent.bottom; anchors.bottomMargin: 16
            text: comparison.status
            color: Theme.bad
            wrapMode: Text.WrapAnywhere
            font.family: Theme.font; font.pixelSize: 14
        }
        StationButton {
            objectName: "compareCloseButton"
            anchors.right: parent.right; anchors.rightMargin: 16
            anchors.bottom: parent.bottom; anchors.bottomMargin: 16
            width: 160
            text: "Close"
            primary: false
            onClicked: overlay.visible = false
        }
    }
}
