import QtQuick
import Footstation

// The bar across the top: the station's name, the page tabs, and whether a person stands.
Rectangle {
    id: bar
    property int page: 0
    property bool standing: false
    property real standingProgress: 0
    // "no data from the left plate" (or right, or both) while a plate is silent: then nobody can
    // be said to stand or not; "" while both send.
    property string noData: ""
    readonly property alias liveTab: liveTab
    readonly property alias diagnosticsTab: diagnosticsTab

    width: 1920; height: 88
    color: Theme.card

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 2; color: Theme.cardBorder }

    Row {
        x: 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        // The mark: two feet's centres joined by the line.
        Item {
            width: 56; height: 40
            anchors.verticalCenter: parent.verticalCenter
            Rectangle { x: 6; y: 18; width: 44; height: 5; color: Theme.line; radius: 2 }
            Rectangle { x: 0; y: 10; width: 20; height: 20; radius: 10; color: Theme.left; border.color: "white"; border.width: 2 }
            Rectangle { x: 36; y: 10; width: 20; height: 20; radius: 10; color: Theme.right; border.color: "white"; border.width: 2 }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text { text: "Footstation"; color: Theme.text; font.family: Theme.font; font.pixelSize: 30; font.bold: true }
            Text { text: "Foot pressure and balance"; color: Theme.textDim; font.family: Theme.font; font.pixelSize: Theme.small }
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 12
        StationButton {
            id: liveTab
            objectName: "liveTab"
            text: "Live"
            width: 200
            primary: false
            checked: bar.page === 0
            onClicked: bar.page = 0
        }
        StationButton {
            id: diagnosticsTab
            objectName: "diagnosticsTab"
            text: "Diagnostics"
            width: 200
            primary: false
            checked: bar.page === 1
            onClicked: bar.page = 1
        }
    }

    // Standing indicator: lit while a person stands on the plates; fills while load is counted.
    // Of a fixed width, clear of the trial's buttons to its left (the live page's trial bar): a
    // text too long for one line ("No data from the right plate") takes two, smaller.
    Rectangle {
        id: indicator
        objectName: "standingIndicator"
        anchors.right: parent.right; anchors.rightMargin: 32
        anchors.verticalCenter: parent.verticalCenter
        readonly property bool lit: bar.standing && bar.noData.length === 0
        width: 300; height: 60; radius: 30
        color: lit ? Qt.darker(Theme.ok, 2.4) : Theme.inset
        border.color: lit ? Theme.ok : bar.noData.length > 0 ? Theme.warn : Theme.cardBorder
        border.width: 2
        // Load counted towards standing (a second of it makes a person stand).
        Rectangle {
            visible: !bar.standing && bar.standingProgress > 0 && bar.noData.length === 0
            x: 30; y: parent.height - 12; height: 4; radius: 2
            width: (parent.width - 60) * Math.min(1, bar.standingProgress)
            color: Theme.warn
        }
        Row {
            id: standingRow
            anchors.centerIn: parent
            spacing: 12
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 18; height: 18; radius: 9
                color: parent.parent.lit ? Theme.ok : bar.noData.length > 0 ? Theme.warn : Theme.textFaint
            }
            Text {
                id: standingText
                objectName: "standingText"
                anchors.verticalCenter: parent.verticalCenter
                readonly property real room: indicator.width - 48 - 18 - standingRow.spacing
                readonly property bool oneLine: bodyWidth.advanceWidth <= room
                width: Math.min(Math.ceil(bodyWidth.advanceWidth), room)
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: bar.noData.length > 0 ? bar.noData : bar.standing ? "Person standing" : "Plates free"
                color: bar.noData.length > 0 ? Theme.warn : bar.standing ? Theme.text : Theme.textDim
                font.family: Theme.font; font.pixelSize: oneLine ? Theme.body : Theme.small; font.bold: true
                lineHeight: 0.9
                TextMetrics { id: bodyWidth; font.family: Theme.font; font.pixelSize: Theme.body; font.bold: true; text: standingText.text }
            }
        }
    }
}
