import QtQuick
import QtQuick.Dialogs
import Footstation

// The recordings list: one line per recording (date and time, duration, kind, open, delete) over
// the rows the station publishes, in name order with the newest in view, "Import…" (another
// program's C3D or force table made into a recording, opened in the review) and "Delete all". The view makes items only for the rows in sight. Opening a
// row shows the review (`opened` tells the scene which page to show); both deletions ask first,
// in the dialogs the page places over itself (deleteDialog, allDeleteDialog).
Item {
    id: root
    property var liveCapture      // its line is hidden while a recording is reviewed
    property var videoCapture     // its recording is not deleted while it is made
    property var reviewPanel      // the review's component object (DataPanel)
    property Item reviewPage      // the review page, shown when a recording is opened
    property var trials           // the catalogue: each row's subject and condition, the search
    readonly property alias search: searchField.text
    readonly property alias list: list
    readonly property alias deletePanel: deletePanel
    readonly property alias allDeletePanel: allDeletePanel
    readonly property alias view: view
    readonly property alias importer: importer
    signal opened(string name)

    ScreenRowModel {
        id: rows
        textNames: ["flieName", "Name"]
    }
    VideoListPanel {
        id: list
        objectName: "recordingsList"
        rows: rows
        deletePanel: deletePanel
        dataPanel: root.reviewPanel ? root.reviewPanel : null
        jiaoPanel: root.reviewPage
        weighingScaleCaptureUI: root.liveCapture ? root.liveCapture : null
        videoCapture: root.videoCapture ? root.videoCapture : null
        onOpened: (name) => root.opened(name)
    }
    DeletePanel {
        id: deletePanel
        objectName: "deletePanel"
        listPanel: list
    }
    AllDeletePanel {
        id: allDeletePanel
        objectName: "allDeletePanel"
        listPanel: list
        search: root.trials ? searchField.text : ""
    }
    Component.onCompleted: {
        list.refresh();
        view.placeAtEnd();
        Qt.callLater(view.placeAtEnd);
    }

    // A recording appears as soon as its data file is saved (after its video is complete), at the
    // end of the list, which is scrolled to it.
    readonly property int recorderState: liveCapture ? liveCapture.recorder : WeighingScaleCaptureUI.Recorder.Idle
    onRecorderStateChanged: {
        if (recorderState === WeighingScaleCaptureUI.Recorder.Saved || recorderState === WeighingScaleCaptureUI.Recorder.SavedElsewhere) {
            list.refresh();
            view.forceLayout();
            view.positionViewAtEnd();
        }
    }

    // Runs `action` (a deletion, which rebuilds the rows) and keeps the list scrolled where it was.
    function keepingPlace(action) {
        const y = view.contentY;
        action();
        view.forceLayout();
        view.contentY = Math.max(0, Math.min(y, view.contentHeight - view.height));
    }

    Text {
        visible: list.count === 0
        anchors.centerIn: view
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "No recordings yet"
        color: Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.body
    }
    // Search by the subject's ID or name: rows of other subjects' recordings are hidden.
    FormField {
        id: searchField
        objectName: "recordingsSearch"
        width: parent.width
        visible: root.trials !== undefined && root.trials !== null
        height: visible ? implicitHeight : 0
        label: "Subject"
        placeholder: "ID or name"
    }
    TrialRowFilter {
        id: filtered
        sourceModel: rows
        trials: root.trials ? root.trials : null
        search: searchField.text
    }
    ListView {
        id: view
        objectName: "recordingsView"
        width: parent.width
        anchors.top: searchField.bottom; anchors.topMargin: searchField.visible ? 8 : 0
        anchors.bottom: importMessage.visible ? importMessage.top : deleteAllButton.top; anchors.bottomMargin: 12
        clip: true
        model: root.trials ? filtered : rows
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        spacing: 6
        // Scrolled to the newest once the rows are laid out (a row's height follows its texts),
        // and kept there while the list takes its size, until the operator scrolls.
        property bool followEnd: true
        onMovementStarted: followEnd = false
        onHeightChanged: if (followEnd) placeAtEnd()
        onWidthChanged: if (followEnd) placeAtEnd()
        function placeAtEnd() {
            forceLayout();
            positionViewAtEnd();
        }
        delegate: Rectangle {
            id: row
            required property int index
            required property string flieName
            required property string name
            required property bool shown
            // Date and time from the name, duration from the data file, and the kind.
            readonly property var info: list.rowInfo(flieName)
            // The row's trial (subject · condition).
            readonly property string trial: root.trials ? root.trials.trialOf(flieName) : ""
            readonly property int listRow: root.trials ? filtered.sourceRow(index) : index  // in the list's own rows
            objectName: "recordingRow" + index
            visible: shown
            width: view.width
            height: visible ? (lower.visible ? lower.y + lower.height + 5 : 56) : 0
            radius: 10
            color: Theme.inset
            // The row's first line; the lower lines follow it.
            Item {
                id: topLine
                width: 1; height: lower.visible ? 52 : 56
            }
            Text {
                id: when
                objectName: "rowWhen"
                x: 12
                anchors.verticalCenter: topLine.verticalCenter
                text: row.info.when
                width: Math.min(implicitWidth, buttons.x - x - 8)
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.font; font.pixelSize: Theme.small
            }
            Text {
                objectName: "rowDetail"
                anchors.left: when.right; anchors.leftMargin: 10
                anchors.right: buttons.left; anchors.rightMargin: 8
                anchors.verticalCenter: topLine.verticalCenter
                text: (row.info.duration.length > 0 ? row.info.duration + " · " : "") + row.info.kind
                elide: Text.ElideRight
                color: Theme.textDim
                font.family: Theme.font; font.pixelSize: Theme.small
            }
            // Under the line: the trial, then what the measures leave out of it (a plate silent or damaged).
            Column {
                id: lower
                x: 12; y: topLine.height
                width: buttons.x - x - 8
                visible: row.trial.length > 0 || row.info.leftOut.length > 0
                Text {
                    id: trialText
                    objectName: "rowTrial"
                    visible: row.trial.length > 0
                    text: row.trial
                    width: parent.width
                    elide: Text.ElideRight
                    color: Theme.accent
                    font.family: Theme.font; font.pixelSize: 13
                }
                Text {
                    id: leftOutText
                    objectName: "rowLeftOut"
                    visible: row.info.leftOut.length > 0
                    text: row.info.leftOut
                    width: parent.width
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: Theme.warn
                    font.family: Theme.font; font.pixelSize: Theme.small
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right; anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                StationButton {
                    objectName: "openButton"
                    width: 48; height: 46
                    text: "▶"
                    onClicked: list.openRow(row.listRow)
                }
                // The recording being made cannot be deleted until it is saved.
                StationButton {
                    objectName: "deleteButton"
                    width: 48; height: 46
                    text: "✕"
                    primary: false
                    interactable: row.flieName !== list.runningRecording
                    onClicked: list.deleteRow(row.listRow)
                }
            }
        }
    }
    RecordingImport {
        id: importer
        objectName: "recordingImport"
        onImported: (name) => list.openRecording(name)
    }
    FileDialog {
        id: importDialog
        objectName: "importDialog"
        title: "Import a force recording"
        nameFilters: ["Force recordings (*.c3d *.tsv *.txt *.csv)", "All files (*)"]
        onAccepted: importer.importFile(selectedFile)
    }
    Text {
        id: importMessage
        objectName: "importMessage"
        anchors.bottom: deleteAllButton.top; anchors.bottomMargin: 4
        width: parent.width
        visible: importer.message.length > 0
        text: importer.message
        wrapMode: Text.WordWrap
        maximumLineCount: 3
        elide: Text.ElideRight
        color: importer.busy ? Theme.textDim : importer.failed ? Theme.bad : Theme.ok
        font.family: Theme.font; font.pixelSize: 13
    }
    StationButton {
        id: importButton
        objectName: "importButton"
        anchors.bottom: parent.bottom
        width: (parent.width - 8) / 2
        text: "Import…"
        primary: false
        interactable: !importer.busy
        onClicked: importDialog.open()
    }
    StationButton {
        id: deleteAllButton
        objectName: "deleteAllButton"
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: (parent.width - 8) / 2
        text: "Delete all"
        primary: false
        interactable: list.count > 0
        onClicked: allDeletePanel.open()
    }
}
