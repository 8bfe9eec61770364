import QtQuick
import Footstation

// The next trial: who stands (an ID, and optionally name, birth year, sex, height and body mass)
// and how (stance, eyes, surface, a note), its length and whether it waits for the person to
// stand still; or a protocol that hands out the conditions. The choice is kept for the next trial.
Item {
    id: dialog
    property var trials
    property string error
    property var draftSteps: []   // the steps of a protocol being put together
    signal closed()

    // Filled from the catalogue when an ID that is known is entered.
    function fill(id) {
        const found = dialog.trials ? dialog.trials.subjects(id) : []
        for (let i = 0; i < found.length; ++i) {
            if (found[i].id !== id) continue
            nameField.text = found[i].name; birthField.text = found[i].birthYear; sexField.text = found[i].sex
            heightField.text = found[i].heightCm; massField.text = found[i].massKg
        }
    }
    onVisibleChanged: if (visible && trials) {
        idField.text = trials.subjectId; fill(trials.subjectId)
        stanceRow.value = trials.stance; visionRow.value = trials.vision; surfaceRow.value = trials.surface
        noteField.text = trials.note; lengthField.text = trials.trialSeconds > 0 ? trials.trialSeconds : ""
        steadyField.text = trials.steadyStartSeconds > 0 ? trials.steadyStartSeconds : ""
        protocolRow.value = trials.protocol
        error = ""
    }

    MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: (wheel) => wheel.accepted = true }
    Rectangle { anchors.fill: parent; color: "#B0000000" }
    Rectangle {
        anchors.centerIn: parent
        width: 1000
        height: content.implicitHeight + 48
        radius: Theme.radius
        color: Theme.card
        border.color: Theme.cardBorder; border.width: 2
        Column {
            id: content
            x: 24; y: 24
            width: parent.width - 48
            spacing: 14
            Text {
                text: "Next trial"
                color: Theme.text
                font.family: Theme.font; font.pixelSize: Theme.title; font.bold: true
            }
            Row {
                spacing: 12
                FormField { id: idField; objectName: "subjectIdField"; width: 200; label: "Subject ID"; onTextChanged: dialog.fill(text) }
                FormField { id: nameField; objectName: "subjectNameField"; width: 300; label: "Name (optional)" }
                FormField { id: birthField; width: 120; label: "Birth year" }
                FormField { id: sexField; width: 80; label: "Sex" }
                FormField { id: heightField; width: 110; label: "Height cm" }
                FormField { id: massField; objectName: "subjectMassField"; width: 110; label: "Mass kg" }
            }
            ChoiceRow {
                id: stanceRow
                objectName: "stanceRow"
                width: parent.width
                label: "Stance"
                choices: ["feet together", "feet apart", "tandem", "single leg left", "single leg right"]
            }
            Row {
                spacing: 40
                ChoiceRow { id: visionRow; objectName: "visionRow"; width: 400; label: "Eyes"; choices: ["open", "closed"] }
                ChoiceRow { id: surfaceRow; objectName: "surfaceRow"; width: 400; label: "Surface"; choices: ["firm", "foam"] }
            }
            Row {
                spacing: 12
                FormField { id: noteField; objectName: "noteField"; width: 420; label: "Note" }
                FormField { id: lengthField; objectName: "lengthField"; width: 240; label: "Length s (empty: no limit)" }
                FormField { id: steadyField; objectName: "steadyField"; width: 260; label: "Start after standing still s" }
            }
            ChoiceRow {
                id: protocolRow
                objectName: "protocolRow"
                width: parent.width
                label: "Protocol (its conditions and length replace those above)"
                choices: dialog.trials ? dialog.trials.protocols : []
            }
            // A protocol of the operator's own: the condition above, repeated, step after step.
            Row {
                spacing: 12
                FormField { id: protocolName; objectName: "protocolNameField"; width: 300; label: "New protocol's name" }
                FormField { id: repeatsField; objectName: "repeatsField"; width: 110; label: "Repeats"; text: "3" }
                StationButton {
                    objectName: "addStepButton"
                    anchors.bottom: parent.bottom
                    text: "Add the condition"
                    primary: false
                    onClicked: dialog.draftSteps = dialog.draftSteps.concat([{
                        stance: stanceRow.value, vision: visionRow.value, surface: surfaceRow.value,
                        note: noteField.text, repeats: Math.max(1, Number(repeatsField.text) || 1) }])
                }
                StationButton {
                    objectName: "saveProtocolButton"
                    anchors.bottom: parent.bottom
                    text: "Save (" + dialog.draftSteps.length + ")"
                    primary: false
                    interactable: dialog.draftSteps.length > 0 && protocolName.text.trim().length > 0
                    onClicked: {
                        dialog.error = dialog.trials.saveProtocol(protocolName.text, dialog.draftSteps, Number(lengthField.text) || 0)
                        if (dialog.error.length === 0) dialog.draftSteps = []
                    }
                }
            }
            Text {
                objectName: "trialDialogError"
                visible: text.length > 0
                text: dialog.error
                color: Theme.bad
                font.family: Theme.font; font.pixelSize: Theme.small
            }
            Row {
                anchors.right: parent.right
                spacing: 16
                // A subject without trials can be deleted; one with trials keeps them listed.
                StationButton {
                    objectName: "deleteSubjectButton"
                    text: "Delete subject"
                    primary: false
                    interactable: idField.text.trim().length > 0
                    onClicked: {
                        dialog.error = dialog.trials.deleteSubject(idField.text.trim())
                        if (dialog.error.length === 0) {
                            if (dialog.trials.subjectId === idField.text.trim()) dialog.trials.subjectId = ""
                            idField.text = ""; nameField.text = ""; birthField.text = ""; sexField.text = ""
                            heightField.text = ""; massField.text = ""
                        }
                    }
                }
                StationButton { objectName: "cancelTrialButton"; text: "Cancel"; primary: false; onClicked: dialog.closed() }
                StationButton {
                    objectName: "keepTrialButton"
                    text: "Keep for the next recording"
                    onClicked: {
                        const t = dialog.trials
                        if (idField.text.trim().length > 0) {
                            dialog.error = t.saveSubject(idField.text, nameField.text, birthField.text, sexField.text,
                                                         heightField.text, massField.text)
                            if (dialog.error.length > 0) return
                        } else {
                            t.subjectId = ""
                        }
                        t.stance = stanceRow.value; t.vision = visionRow.value; t.surface = surfaceRow.value
                        t.note = noteField.text
                        t.setProtocol(protocolRow.value)
                        if (protocolRow.value.length === 0) t.trialSeconds = Number(lengthField.text) || 0
                        t.steadyStartSeconds = Number(steadyField.text) || 0
                        dialog.closed()
                    }
                }
            }
        }
    }
}
