import QtQuick
import Footstation

// The recordings list: one row per recording (number, name, open, delete) over the rows the
// station publishes, and "Delete all". The view makes items only for the rows in sight. Opening a
// row shows the review (`opened` tells the scene which page to show); both deletions ask first,
// in the dialogs the page places over itself (deleteDialog, allDeleteDialog).
Item {
    id: root
    property var liveCapture      // its line is hidden while a recording is reviewed
    property var reviewPanel      // the review's component object (DataPanel)
    property Item reviewPage      // the review page, shown when a recording is opened
    property var trials           // the catalogue: each row's subject and condition, the search
    readonly property alias search: searchField.text
    readonly property alias list: list
    readonly property alias deletePanel: deletePanel
    readonly property alias allDeletePanel: allDeletePanel
    readonly property alias view: view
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
    }
    Component.onCompleted: list.refresh()

    // A recording appears as soon as its data file is saved (after its video is complete); the
    // list stays scrolled where the operator left it.
    readonly property string recorderState: liveCapture ? liveCapture.recorderState : ""
    onRecorderStateChanged: {
        if (recorderState === "saved" || recorderState === "saved elsewhere") keepingPlace(() => list.refresh());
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
    ListView {
        id: view
        objectName: "recordingsView"
        width: parent.width
        anchors.top: searchField.bottom; anchors.topMargin: searchField.visible ? 8 : 0
        anchors.bottom: deleteAllButton.top; anchors.bottomMargin: 12
        clip: true
        model: rows
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        spacing: 6
        delegate: Rectangle {
            id: row
            required property int index
            required property string flieName
            required property string name
            required property bool shown
            // The row's trial (subject · condition), and whether the search lets it through.
            readonly property bool matches: !root.trials || root.trials.trialMatches(flieName, root.search)
            objectName: "recordingRow" + index
            visible: shown && matches
            width: view.width
            height: visible ? 86 : 0
            radius: 10
            color: Theme.inset
            Text {
                id: number
                x: 10; width: 30
                anchors.verticalCenter: parent.verticalCenter
                text: row.name
                color: Theme.textDim
                font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
            }
            // The bare file name, broken anywhere: it has no spaces.
            Text {
                anchors.left: number.right; anchors.right: buttons.left; anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: row.flieName
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 3
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.font; font.pixelSize: 15
            }
            Text {
                objectName: "rowTrial"
                anchors.left: number.right; anchors.right: buttons.left; anchors.rightMargin: 6
                anchors.bottom: parent.bottom; anchors.bottomMargin: 4
                text: root.trials ? root.trials.trialOf(row.flieName) : ""
                elide: Text.ElideRight
                color: Theme.accent
                font.family: Theme.font; font.pixelSize: 13
            }
            Column {
                id: buttons
                anchors.right: parent.right; anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                StationButton {
                    objectName: "openButton"
                    width: 56; height: 37
                    text: "▶"
                    onClicked: list.openRow(row.index)
                }
                StationButton {
                    objectName: "deleteButton"
                    width: 56; height: 37
                    text: "✕"
                    primary: false
                    onClicked: list.deleteRow(row.index)
                }
            }
        }
    }
    StationButton {
        id: deleteAllButton
        objectName: "deleteAllButton"
        anchors.bottom: parent.bottom
        width: parent.width
        text: "Delete all"
        primary: false
        interactable: list.count > 0
        onClicked: allDeletePanel.open()
    }
}
