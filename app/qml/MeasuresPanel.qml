import QtQuick
import Footstation

// The balance measures of the review's visible span: a table for the left foot, the right foot
// and both feet, the load split, a stabilogram of the span with its 95 % ellipse, and the CSV
// export (CSV, C3D, .mot or TSV). Embed it with the recording's video file name and the chart's zoom window in percent:
//
//   MeasuresPanel { recording: review.recordingName; spanStart: zoom.start; spanEnd: zoom.end }
//
// or link its `measures` to the review (DataPanel.measures), which hands over the loaded recording
// and the zoom window.
Card {
    id: panel
    property alias recording: measures.recording
    property alias spanStart: measures.spanStart
    property alias spanEnd: measures.spanEnd
    readonly property alias measures: measures
    // Which centre of pressure the stabilogram draws: 0 left, 1 right, 2 both feet.
    property alias foot: stabilogram.foot

    width: 1140; height: 610
    title: "Balance measures"
    subtitle: measures.loaded ? measures.spanText : (measures.status !== "" ? measures.status : "no recording open")

    BalanceMeasures { id: measures }

    // Export: the format picked beside it (C3D and .mot need a calibrated recording: the message
    // says so), into the data root's export folder.
    header: Row {
        spacing: 6
        Repeater {
            model: measures.exportFormats
            StationButton {
                required property int index
                required property string modelData
                objectName: "exportFormat_" + modelData
                width: 72
                text: measures.exportFormatLabels[index]
                primary: false
                checked: measures.exportFormat === modelData
                onClicked: measures.exportFormat = modelData
            }
        }
        StationButton {
            objectName: "exportButton"
            width: 120
            text: "Export"
            primary: false
            interactable: measures.loaded && !measures.exporting
            onClicked: measures.exportRecording()
        }
    }

    readonly property var feet: [
        { name: "left", title: "Left", tint: Theme.left },
        { name: "right", title: "Right", tint: Theme.right },
        { name: "combined", title: "Both", tint: Theme.combined }
    ]

    Column {
        id: table
        x: 8; y: 0
        width: 620
        spacing: 0

        Row {
            height: 34
            Item { width: 260; height: 1 }
            Repeater {
                model: panel.feet
                Text {
                    width: 120; horizontalAlignment: Text.AlignRight
                    text: modelData.title
                    color: modelData.tint
                    font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
                }
            }
        }
        Repeater {
            model: measures.rows
            Row {
                id: row
                required property var modelData
                height: 29
                Text {
                    width: 260
                    text: row.modelData.label + (row.modelData.unit !== "" ? " (" + row.modelData.unit + ")" : "")
                    color: Theme.textDim
                    font.family: Theme.font; font.pixelSize: Theme.small
                }
                Repeater {
                    model: panel.feet
                    Text {
                        required property var modelData
                        required property int index
                        objectName: "cell_" + row.modelData.key + "_" + modelData.name
                        width: 120; horizontalAlignment: Text.AlignRight
                        text: row.modelData.cells[index]
                        color: Theme.text
                        font.family: Theme.font; font.pixelSize: Theme.small
                    }
                }
            }
        }
        Item { width: 1; height: 14 }
        Text {
            objectName: "loadText"
            width: table.width
            text: measures.loadText
            color: Theme.text
            font.family: Theme.font; font.pixelSize: Theme.small
            wrapMode: Text.WordWrap
        }

    }

    Rectangle {
        id: plot
        anchors.right: parent.right; anchors.top: parent.top; anchors.topMargin: 8
        width: 460; height: Math.min(392, panel.height - 218)
        color: Theme.inset
        radius: 8
        border.color: Theme.cardBorder

        Stabilogram {
            id: stabilogram
            objectName: "stabilogram"
            anchors.fill: parent
            anchors.margins: 10
            measures: panel.measures
            pathColor: foot === 0 ? Theme.left : foot === 1 ? Theme.right : Theme.combined
            ellipseColor: Theme.warn
            axisColor: Theme.plateLine
        }
        Text {
            x: 12; y: 8
            text: "forwards ↑   right →"
            color: Theme.textFaint
            font.family: Theme.font; font.pixelSize: Theme.small
        }
        // Scale bar.
        Rectangle {
            x: parent.width - width - 16; y: parent.height - 18
            width: stabilogram.scaleBarPixels; height: 3
            color: Theme.textDim
            visible: stabilogram.drawnSegments > 0
            Text {
                anchors.bottom: parent.top; anchors.bottomMargin: 2
                anchors.horizontalCenter: parent.horizontalCenter
                text: stabilogram.scaleBarCm + " cm"
                color: Theme.textDim
                font.family: Theme.font; font.pixelSize: Theme.small
            }
        }
    }
    Row {
        id: footButtons
        anchors.top: plot.bottom; anchors.topMargin: 12
        anchors.horizontalCenter: plot.horizontalCenter
        spacing: 10
        Repeater {
            model: panel.feet
            StationButton {
                required property var modelData
                required property int index
                objectName: "footButton_" + modelData.name
                width: 140
                text: modelData.title
                primary: false
                tint: Theme.accent
                checked: stabilogram.foot === index
                onClicked: stabilogram.foot = index
            }
        }
    }
    // What the measures leave out (a plate silent or damaged), with the spans' times.
    Text {
        objectName: "leftOutText"
        anchors.top: footButtons.bottom; anchors.topMargin: 10
        anchors.left: plot.left; anchors.right: plot.right
        visible: text.length > 0
        text: measures.leftOutText
        color: Theme.warn
        font.family: Theme.font; font.pixelSize: Theme.small
        wrapMode: Text.WordWrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
    Text {
        objectName: "exportMessage"
        anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
        anchors.leftMargin: 8
        text: measures.exportMessage
        color: measures.exporting ? Theme.textDim : measures.exportPath !== "" ? Theme.ok : Theme.bad
        elide: Text.ElideMiddle
        font.family: Theme.font; font.pixelSize: Theme.small
    }
}
