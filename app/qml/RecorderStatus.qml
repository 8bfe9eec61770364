import QtQuick
import Footstation

// What the recorder of the scale data did last, with a Retry control when a recording's data file
// could not be written (its samples wait in memory and in the journal until it is).
Column {
    id: status
    property var liveCapture
    // False once the saved recording was deleted: "Data file saved" would name a file that is gone.
    property bool listed: true
    readonly property int state: liveCapture ? liveCapture.recorder : WeighingScaleCaptureUI.Recorder.Idle
    readonly property bool failed: state === WeighingScaleCaptureUI.Recorder.Failed
    readonly property bool elsewhere: state === WeighingScaleCaptureUI.Recorder.SavedElsewhere
    // Why the data file is not where it belongs (a path and a reason: too long for this narrow
    // column, the page shows it in full over the camera picture); "" otherwise.
    readonly property string reason: (failed || elsewhere) && liveCapture ? liveCapture.lastError : ""

    spacing: 6
    visible: state !== WeighingScaleCaptureUI.Recorder.Idle && stateText.text.length > 0

    Text {
        id: stateText
        objectName: "recorderStateText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        // Long texts (an error's reason, where a data file went) are shown whole.
        maximumLineCount: 6
        elide: Text.ElideRight
        text: {
            const error = status.liveCapture ? status.liveCapture.lastError : ""
            switch (status.state) {
            case WeighingScaleCaptureUI.Recorder.Capturing: return error ? "Recording data · " + error : "Recording data"
            case WeighingScaleCaptureUI.Recorder.Saving: return "Saving the data file…"
            case WeighingScaleCaptureUI.Recorder.Saved: return status.listed ? "Data file saved" : ""
            case WeighingScaleCaptureUI.Recorder.SavedElsewhere: return "Data file saved elsewhere"
            case WeighingScaleCaptureUI.Recorder.Failed: return "Data file not saved"
            }
            return ""
        }
        color: status.failed || status.elsewhere ? Theme.bad : Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.small
    }
    StationButton {
        id: retry
        objectName: "retryDataFileButton"
        width: parent.width
        height: 40
        visible: status.failed
        text: "Retry"
        tint: Theme.bad
        onClicked: status.liveCapture.retryDataFile()
    }
}
