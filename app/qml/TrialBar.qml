import QtQuick
import Footstation

// The trial at a glance, in the top bar on both sides of the tabs. Left (`status`): the plates'
// calibration and its age, and the feet's loads in kg (N, % of body weight) or in units. Right
// (`controls`): the buttons that open the calibration and the trial dialogs and start a trial,
// and the next trial, the protocol's, or a timed trial's countdown; a trial whose catalogue row
// waits or could not be written says so there.
Item {
    id: bar
    property var trials
    property real statusX: 400
    property real statusWidth: 344
    property real controlsX: 1180
    property real controlsWidth: 392
    signal calibrateRequested()
    signal trialRequested()
    height: 88

    Column {
        objectName: "trialStatus"
        x: bar.statusX; width: bar.statusWidth
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "calibrationFlag"
            width: parent.width
            elide: Text.ElideRight
            text: bar.trials ? bar.trials.calibrationText : ""
            color: bar.trials && !bar.trials.calibrationWarning ? Theme.ok : Theme.warn
            font.family: Theme.font; font.pixelSize: 15; font.bold: true
        }
        Text {
            objectName: "leftLoad"
            width: parent.width
            elide: Text.ElideRight
            text: bar.trials ? "Left   " + bar.trials.leftLoadText : ""
            color: Theme.left
            font.family: Theme.font; font.pixelSize: 15
        }
        Text {
            objectName: "rightLoad"
            width: parent.width
            elide: Text.ElideRight
            text: bar.trials ? "Right  " + bar.trials.rightLoadText : ""
            color: Theme.right
            font.family: Theme.font; font.pixelSize: 15
        }
    }
    Column {
        objectName: "trialControls"
        x: bar.controlsX; width: bar.controlsWidth
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Row {
            spacing: 8
            StationButton { objectName: "calibrateButton"; text: "Calibrate…"; primary: false; width: 140; height: 40; onClicked: bar.calibrateRequested() }
            StationButton { objectName: "trialButton"; text: "Trial…"; primary: false; width: 110; height: 40; onClicked: bar.trialRequested() }
            StationButton {
                objectName: "startTrialButton"
                text: bar.trials && bar.trials.armed ? "Waiting…" : "▶ Trial"
                width: 126; height: 40
                tint: Theme.bad
                interactable: bar.trials && !bar.trials.inTrial
                onClicked: bar.trials.armed ? bar.trials.disarm() : bar.trials.arm()
            }
        }
        Text {
            objectName: "nextTrial"
            width: parent.width
            elide: Text.ElideRight
            text: !bar.trials ? ""
                  : bar.trials.inTrial && bar.trials.remainingSeconds > 0 ? "Trial running: " + Math.ceil(bar.trials.remainingSeconds) + " s left"
                  : bar.trials.armed ? "Waiting for the person to stand still…"
                  : bar.trials.catalogueText.length > 0 ? bar.trials.catalogueText
                  : bar.trials.nextTrialText.length > 0 ? bar.trials.nextTrialText
                  : bar.trials.trialText
            color: bar.trials && (bar.trials.inTrial || bar.trials.armed) ? Theme.warn
                   : bar.trials && bar.trials.catalogueText.length > 0 ? Theme.bad : Theme.textDim
            font.family: Theme.font; font.pixelSize: 15
        }
    }
}
