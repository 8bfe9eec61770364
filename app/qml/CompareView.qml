import QtQuick
import Footstation

// Comparing recordings: pick the repeats of each condition of one subject on the left (each
// entry names its subject, condition, date and length, and stays in its place when one is
// picked); each condition's mean ± SD of the measures stands in its colour, then the Romberg
// quotient (eyes closed over eyes open, whatever order they were picked in) or each condition's
// ratio to the first, and the stabilograms lie over each other on one scale. "Write PDF" writes
// the comparison's report. `conditions` maps recording names to their conditions; without one, a
// recording's trial in `trials` (the catalogue) gives it. It lies over its parent, hidden until
// open(), with a Close button.
DialogScope {
    id: overlay
    readonly property alias comparison: comparison
    property alias conditions: comparison.conditions
    property alias trials: comparison.trials
    function open() { comparison.refresh(); visible = true }

    anchors.fill: parent
    visible: false
    shade: "#E00D141C"
    onEscaped: overlay.visible = false

    Card {
        id: view
        anchors.centerIn: parent
        width: Math.min(1800, parent.width - 40); height: Math.min(880, parent.height - 40)
        title: "Compare recordings"
        subtitle: comparison.loading ? "reading the recordings …"
                  : comparison.chosen.length < 2 ? "choose two or more recordings"
                                               : comparison.chosen.length + " recordings in " + comparison.groups.length
                                                 + (comparison.groups.length === 1 ? " condition" : " conditions")
                                                 + ", each over its whole length"
                                                 + (comparison.subject !== "" ? " · subject " + comparison.subject : "")

        RecordingComparison { id: comparison }

        // The recordings to choose from.
        Rectangle {
            id: listBox
            x: 16; y: 0; width: 440; height: parent.height - 16
            color: Theme.inset; radius: 8; border.color: Theme.cardBorder
            ListView {
                id: recordings
                objectName: "compareRecordings"
                anchors.fill: parent; anchors.margins: 8
                clip: true
                spacing: 4
                model: comparison.entries
                delegate: Rectangle {
                    id: entry
                    required property var modelData
                    readonly property int chosenIndex: comparison.chosen.indexOf(modelData.name)
                    readonly property bool offered: comparison.notOffered.indexOf(modelData.name) < 0
                    readonly property int group: chosenIndex >= 0 ? comparison.chosenGroups[chosenIndex] : -1
                    readonly property color mark: group >= 0 ? comparison.colors[group % comparison.colors.length] : Theme.textDim
                    objectName: "compareEntry_" + modelData.name
                    width: recordings.width; height: 64; radius: 6
                    opacity: entry.offered ? 1.0 : 0.35
                    color: chosenIndex >= 0 ? Theme.plate : "transparent"
                    border.color: chosenIndex >= 0 ? entry.mark : Theme.cardBorder
                    Rectangle {
                        x: 10; anchors.verticalCenter: parent.verticalCenter
                        width: 24; height: 24; radius: 12
                        color: entry.chosenIndex >= 0 ? entry.mark : "transparent"
                        border.color: Theme.textDim
                        Text {
                            anchors.centerIn: parent
                            text: entry.chosenIndex >= 0 ? entry.chosenIndex + 1 : ""
                            color: Theme.background
                            font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
                        }
                    }
                    Text {
                        x: 44; y: 6; width: parent.width - 52
                        text: (entry.modelData.date !== "" ? entry.modelData.date : entry.modelData.name)
                              + (entry.modelData.length !== "" ? "  ·  " + entry.modelData.length : "")
                              + "  ·  " + (entry.modelData.subject !== "" ? entry.modelData.subject : "no subject")
                        color: Theme.text
                        elide: Text.ElideRight
                        font.family: Theme.font; font.pixelSize: Theme.small
                    }
                    Text {
                        objectName: "compareEntryDetails_" + entry.modelData.name
                        x: 44; y: 34; width: parent.width - 52
                        text: entry.modelData.condition !== "" ? entry.modelData.condition : "no condition"
                        color: Theme.textDim
                        elide: Text.ElideRight
                        font.family: Theme.font; font.pixelSize: Theme.small
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: entry.offered
                        onClicked: comparison.toggle(entry.modelData.name)
                    }
                }
            }
        }

        // Each condition's mean ± SD, then the quotients.
        Item {
            id: table
            x: listBox.x + listBox.width + 16; y: 30
            width: view.width - x - 520; height: parent.height - 46
            readonly property int count: comparison.groups.length
            readonly property int quotients: Math.max(0, count - 1)
            readonly property real labelWidth: 290
            readonly property real cell: Math.max(80, Math.min(170, (width - labelWidth) / Math.max(1, count + quotients)))
            Row {
                id: heading
                height: 52
                Item { width: table.labelWidth; height: 1 }
                Repeater {
                    model: comparison.groups
                    Column {
                        required property var modelData
                        required property int index
                        width: table.cell
                        Text {
                            objectName: "compareGroup_" + parent.index
                            width: parent.width; horizontalAlignment: Text.AlignRight
                            text: parent.modelData.shortLabel
                            color: parent.modelData.color
                            elide: Text.ElideLeft
                            font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
                        }
                        Text {
                            width: parent.width; horizontalAlignment: Text.AlignRight
                            text: parent.modelData.count > 1 ? "mean ± SD of " + parent.modelData.count : "1 recording"
                            color: Theme.textDim
                            font.family: Theme.font; font.pixelSize: Theme.small
                        }
                    }
                }
                // Each quotient's column: which condition over which.
                Repeater {
                    model: comparison.groups
                    Text {
                        required property var modelData
                        required property int index
                        visible: !modelData.base
                        width: visible ? table.cell : 0; horizontalAlignment: Text.AlignRight
                        text: comparison.romberg ? "closed / open" : (index + 1) + " / 1"
                        color: Theme.warn
                        font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
                    }
                }
            }
            Text {
                objectName: "ratioHeading"
                // Ends over the last quotient column, never past the table.
                x: Math.max(0, Math.min(table.width, table.labelWidth + table.cell * (table.count + table.quotients)) - width); y: -26
                width: implicitWidth
                visible: table.count > 1
                text: comparison.ratioHeading
                color: Theme.warn
                font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
            }
            ListView {
                objectName: "compareRows"
                anchors.top: heading.bottom; anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                model: comparison.rows
                delegate: Row {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "compareRow_" + index
                    height: 28
                    Text {
                        objectName: "compareLabel_" + row.index
                        width: table.labelWidth
                        text: row.modelData.label + (row.modelData.unit !== "" ? " (" + row.modelData.unit + ")" : "")
                        color: row.modelData.frequency ? Theme.textFaint : Theme.textDim
                        elide: Text.ElideRight
                        font.family: Theme.font; font.pixelSize: Theme.small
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
                            elide: Text.ElideLeft
                            font.family: Theme.font; font.pixelSize: Theme.small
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
                            font.family: Theme.font; font.pixelSize: Theme.small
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
                axisColor: Theme.plateLine
            }
            Text {
                x: 12; y: 8
                text: "forwards ↑   right →"
                color: Theme.textFaint
                font.family: Theme.font; font.pixelSize: Theme.small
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
        // What could not be read, and what came of the report, above the buttons.
        Column {
            anchors.left: plotBox.left; anchors.right: plotBox.right
            anchors.bottom: closeButton.top; anchors.bottomMargin: 12
            spacing: 6
            Text {
                width: parent.width
                visible: text !== ""
                text: comparison.status
                color: Theme.bad
                wrapMode: Text.WrapAnywhere
                font.family: Theme.font; font.pixelSize: Theme.small
            }
            Text {
                objectName: "compareReportMessage"
                width: parent.width
                visible: text !== ""
                text: comparison.reportMessage
                color: comparison.reportFailed ? Theme.bad : Theme.textDim
                wrapMode: Text.WrapAnywhere
                font.family: Theme.font; font.pixelSize: Theme.small
            }
        }
        StationButton {
            id: compareReportButton
            objectName: "compareReportButton"
            anchors.right: closeButton.left; anchors.rightMargin: 12
            anchors.bottom: parent.bottom; anchors.bottomMargin: 16
            width: 160
            visible: comparison.reportAvailable
            interactable: comparison.chosen.length >= 2 && !comparison.loading && !comparison.writingReport
            text: "Write PDF"
            primary: false
            onClicked: comparison.writeReport()
        }
        StationButton {
            id: closeButton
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
