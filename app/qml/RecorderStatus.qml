import QtQuick
import Footstation

// What the recorder of the scale data did last, with a Retry control when a recording's data file
// could not be written (its samples wait in memory and in the journal until it is).
Item {
    id: status
    property var liveCapture
    readonly property string state: liveCapture ? liveCapture.recorderState : "idle"
    readonly property bool failed: state === "failed"

    implicitHeight: Theme.touch
    visible: state !== "idle"

    Text {
        id: stateText
        objectName: "recorderStateText"
        anchors.left: parent.left
        anchors.right: retry.visible ? retry.left : parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 3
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
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: status.failed
        text: "Retry"
        tint: Theme.bad
        onClicked: status.liveCapture.retryDataFile()
    }
}
