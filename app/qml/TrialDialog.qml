import QtQuick
import Footstation

// The next trial: who stands (an ID, and optionally name, birth year, sex, height and body mass)
// and how (stance, eyes, surface, a note), its length and whether it waits for the person to
// stand still; or a protocol that hands out the conditions. The choice is kept for the next trial.
DialogScope {
    id: dialog
    property var trials
    readonly property var errors: trials ? trials.fieldErrors : ({})
    signal closed()
    firstItem: idField.input
    onEscaped: dialog.closed()

    // The subject's fields for the ID typed: a known subject's, a new ID's empty.
    function fill(id) {
        if (!dialog.trials) return
        const f = dialog.trials.subjectFields(id)
        nameField.text = f.name; birthField.text = f.birthYear; sexField.text = f.sex
        heightField.text = f.heightCm; massField.text = f.massKg
    }
    onVisibleChanged: if (visible && trials) {
        const f = trials.openForm()
        idField.text = f.subjectId; fill(f.subjectId)
        stanceRow.value = trials.stance; visionRow.value = trials.vision; surfaceRow.value = trials.surface
        noteField.text = trials.note; lengthField.text = f.trialSeconds
        steadyField.text = f.steadyStartSeconds
        protocolRow.value = trials.protocol
        protocolError.text = ""
    }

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
                FormField {
                    id: idField; objectName: "subjectIdField"; width: 200; label: "Subject ID"
                    error: dialog.errors.subjectId
                    onTextChanged: dialog.fill(text)
                }
                FormField { id: nameField; objectName: "subjectNameField"; width: 262; label: "Name (optional)" }
                FormField { id: birthField; objectName: "birthYearField"; width: 120; label: "Birth year"; error: dialog.errors.birthYear }
                FormField { id: sexField; objectName: "sexField"; width: 70; label: "Sex" }
                FormField { id: heightField; objectName: "heightField"; width: 120; label: "Height cm"; error: dialog.errors.heightCm }
                FormField { id: massField; objectName: "subjectMassField"; width: 120; label: "Mass kg"; error: dialog.errors.massKg }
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
                FormField {
                    id: lengthField; objectName: "lengthField"; width: 240; label: "Length s (empty: untimed)"
                    error: dialog.errors.trialSeconds
                }
                FormField {
                    id: steadyField; objectName: "steadyField"; width: 260; label: "Start after standing still s"
                    error: dialog.errors.steadyStartSeconds
                }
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
                FormField {
                    id: repeatsField; objectName: "repeatsField"; width: 110; label: "Repeats"; text: "3"
                    error: dialog.errors.repeats
                }
                // Level with the fields' boxes, below their labels.
                Row {
                    topPadding: 22
                    spacing: 12
                    StationButton {
                        objectName: "addStepButton"
                        text: "Add the condition"
                        primary: false
                        onClicked: dialog.trials.addProtocolStep({
                            stance: stanceRow.value, vision: visionRow.value, surface: surfaceRow.value,
                            note: noteField.text, repeats: repeatsField.text })
                    }
                    StationButton {
                        objectName: "saveProtocolButton"
                        text: "Save (" + (dialog.trials ? dialog.trials.draftSteps : 0) + ")"
                        primary: false
                        interactable: dialog.trials && dialog.trials.draftSteps > 0 && protocolName.text.trim().length > 0
                        onClicked: protocolError.text = dialog.trials.saveDraftProtocol(protocolName.text, lengthField.text)
                    }
                }
            }
            Text {
                id: protocolError
                objectName: "trialDialogError"
                visible: text.length > 0
                color: Theme.bad
                font.family: Theme.font; font.pixelSize: Theme.small
            }
            Text {
                objectName: "trialFormError"
                visible: text.length > 0
                text: dialog.trials ? dialog.trials.formError : ""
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
                        protocolError.text = dialog.trials.deleteSubject(idField.text.trim())
                        if (protocolError.text.length === 0) {
                            if (dialog.trials.subjectId === idField.text.trim()) dialog.trials.subjectId = ""
                            idField.text = ""
                        }
                    }
                }
                StationButton { objectName: "cancelTrialButton"; text: "Cancel"; primary: false; onClicked: dialog.closed() }
                StationButton {
                    objectName: "keepTrialButton"
                    text: "Keep for the next recording"
                    onClicked: {
                        const kept = dialog.trials.keepTrial({
                            subjectId: idField.text, name: nameField.text, birthYear: birthField.text, sex: sexField.text,
                            heightCm: heightField.text, massKg: massField.text,
                            stance: stanceRow.value, vision: visionRow.value, surface: surfaceRow.value, note: noteField.text,
                            protocol: protocolRow.value, trialSeconds: lengthField.text, steadyStartSeconds: steadyField.text })
                        if (kept) dialog.closed()
                    }
                }
            }
        }
    }
}
