import QtQuick
import Footstation

// The review's "Report…" control: writes the trial report (a PDF of the measures of the span the
// chart shows, the stabilograms, the loads and the power spectrum) into the export folder as a new
// file, and says where it went. Link it to the review's measures:
//
//   ReportControl { measures: measuresPanel.measures; trials: trialKeeper }
Column {
    id: control
    property alias measures: report.measures
    property alias trials: report.trials    // the catalogue: the recording's subject and condition
    readonly property alias report: report
    width: 160
    spacing: 8
    visible: report.available

    TrialReport { id: report }

    StationButton {
        objectName: "reportButton"
        width: control.width
        text: "Report…"
        primary: false
        interactable: report.measures !== null && report.measures.loaded && !report.writing
        onClicked: report.write()
    }
    Text {
        objectName: "reportMessage"
        width: control.width
        text: report.message
        color: report.writing ? Theme.textDim : report.path !== "" ? Theme.ok : Theme.bad
        wrapMode: Text.WrapAnywhere
        font.family: Theme.font; font.pixelSize: 14
    }
}
