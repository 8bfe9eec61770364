import QtQuick
import Footstation

// What the recorder of the scale data did last, with a Retry control when a recording's data file
// could not be written (its samples wait in memory and in the journal until it is).
Column {
    id: status
    property var liveCapture
    readonly property string state: liveCapture ? liveCapture.recorderState : "idle"
    readonly property bool failed: state === "failed"

    spacing: 6
    visible: state !== "idle"

    Text {
        id: stateText
        objectName: "recorderStateText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        // Where a data file went elsewhere is shown whole: the operator needs the path.
        maximumLineCount: status.state === "saved elsewhere" ? 5 : 2
        elide: Text.ElideRight
        text: {
            const error = status.liveCapture ? status.liveCapture.lastError : ""
            switch (status.state) {
            case "capturing": return error ? "Recording data · " + error : "Recording data"
            case "saving": return "Saving the data file…"
            case "saved": return "Data file saved"
            case "saved elsewhere": return "Data file saved elsewhere · " + error
            case "failed": return "Data file not saved · " + error
            }
            return ""
        }
        color: status.failed || status.state === "saved elsewhere" ? Theme.bad : Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.small
    }
    StationButton {
        id: retry
        objectName: "retryDataFileButton"
        width: parent.width
        height: 48
        visible: status.failed
        text: "Retry"
        tint: Theme.bad
        onClicked: status.liveCapture.retryDataFile()
    }
}
