import QtQuick
import Footstation

// The plates' calibration with a known mass, one plate at a time in two steps: the empty plate's
// reading, then the reading with the mass on it. The station averages each over two seconds and
// refuses a silent or unsteady plate, or a mass that barely changes the reading.
DialogScope {
    id: dialog
    property var trials
    property string plate: "left"
    signal closed()
    // The first step's control takes the focus; Escape closes.
    firstItem: takeEmptyButton
    onEscaped: dialog.closed()
    Rectangle {
        anchors.centerIn: parent
        width: 760
        height: content.implicitHeight + 48
        radius: Theme.radius
        color: Theme.card
        border.color: Theme.cardBorder; border.width: 2
        Column {
            id: content
            x: 24; y: 24
            width: parent.width - 48
            spacing: 18
            Text {
                text: "Calibrate the plates"
                color: Theme.text
                font.family: Theme.font; font.pixelSize: Theme.title; font.bold: true
            }
            Text {
                objectName: "calibrationState"
                text: dialog.trials ? dialog.trials.calibrationText : ""
                color: dialog.trials && !dialog.trials.calibrationWarning ? Theme.ok : Theme.warn
                font.family: Theme.font; font.pixelSize: Theme.small
            }
            ChoiceRow {
                objectName: "plateChoice"
                width: parent.width
                label: "Plate"
                choices: ["left", "right"]
                value: dialog.plate
                onValueChanged: if (value.length > 0) dialog.plate = value; else value = dialog.plate
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "1. Leave the " + dialog.plate + " plate empty and take its reading."
                color: Theme.text
                font.family: Theme.font; font.pixelSize: Theme.body
            }
            StationButton {
                id: takeEmptyButton
                objectName: "takeEmptyButton"
                text: "Take the empty reading"
                interactable: dialog.trials && !dialog.trials.calibrating
                onClicked: dialog.trials.takeEmpty(dialog.plate)
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "2. Put a known mass on the " + dialog.plate + " plate, enter it and take the reading."
                color: dialog.trials && (dialog.plate === "left" ? dialog.trials.leftEmptyTaken : dialog.trials.rightEmptyTaken)
                       ? Theme.text : Theme.textFaint
                font.family: Theme.font; font.pixelSize: Theme.body
            }
            Row {
                spacing: 16
                FormField {
                    id: massField
                    objectName: "massField"
                    width: 200
                    label: "Mass (kg)"
                    text: "20"
                    error: dialog.trials ? dialog.trials.fieldErrors.calibrationMass : ""
                }
                Row {
                    topPadding: 22  // level with the field's box, below its label
                    StationButton {
                        objectName: "takeLoadedButton"
                        text: "Take the reading with the mass"
                        interactable: dialog.trials && !dialog.trials.calibrating
                                      && (dialog.plate === "left" ? dialog.trials.leftEmptyTaken : dialog.trials.rightEmptyTaken)
                        onClicked: dialog.trials.takeLoaded(dialog.plate, massField.text)
                    }
                }
            }
            // A factor far from the plate's last one: the operator decides.
            Row {
                spacing: 16
                visible: dialog.trials && dialog.trials.changeQuestion.length > 0
                StationButton {
                    objectName: "acceptChangeButton"
                    text: "Keep the new factor"
                    onClicked: dialog.trials.acceptChange()
                }
                StationButton {
                    objectName: "rejectChangeButton"
                    text: "Discard it"
                    primary: false
                    onClicked: dialog.trials.rejectChange()
                }
            }
            Rectangle {
                width: parent.width; height: 8; radius: 4
                color: Theme.inset
                Rectangle {
                    width: parent.width * (dialog.trials ? dialog.trials.calibrationProgress : 0)
                    height: parent.height; radius: 4
                    color: Theme.accent
                    visible: dialog.trials && dialog.trials.calibrating
                }
            }
            Text {
                objectName: "calibrationMessage"
                width: parent.width
                wrapMode: Text.WordWrap
                text: dialog.trials ? dialog.trials.calibrationMessage : ""
                color: dialog.trials && dialog.trials.calibrationMessageOk ? Theme.ok : Theme.warn
                font.family: Theme.font; font.pixelSize: Theme.body
            }
            // After a calibration: a check with a known mass (another, or the same once more).
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                visible: dialog.trials && dialog.trials.checkOffered
                text: "3. Check: put a known mass on the " + dialog.plate + " plate, enter it and take the reading."
                color: Theme.text
                font.family: Theme.font; font.pixelSize: Theme.body
            }
            Row {
                spacing: 16
                visible: dialog.trials && dialog.trials.checkOffered
                FormField {
                    id: checkField
                    objectName: "checkMassField"
                    width: 200
                    label: "Check mass (kg)"
                    text: "20"
                    error: dialog.trials ? dialog.trials.fieldErrors.checkMass : ""
                }
                Row {
                    topPadding: 22  // level with the field's box, below its label
                    StationButton {
                        objectName: "takeCheckButton"
                        text: "Check the calibration"
                        interactable: dialog.trials && !dialog.trials.calibrating
                        onClicked: dialog.trials.takeCheck(dialog.plate, checkField.text)
                    }
                }
            }
            Text {
                objectName: "checkText"
                width: parent.width
                wrapMode: Text.WordWrap
                visible: text.length > 0
                text: dialog.trials ? dialog.trials.checkText : ""
                color: dialog.trials && dialog.trials.checkOk ? Theme.ok : Theme.warn
                font.family: Theme.font; font.pixelSize: Theme.body
            }
            Text {
                objectName: "settingsErrorText"
                width: parent.width
                wrapMode: Text.WrapAnywhere
                visible: text.length > 0
                text: dialog.trials ? dialog.trials.settingsError : ""
                color: Theme.bad
                font.family: Theme.font; font.pixelSize: Theme.small
            }
            StationButton {
                objectName: "closeCalibrationButton"
                anchors.right: parent.right
                text: "Close"
                primary: false
                onClicked: dialog.closed()
            }
        }
    }
}
