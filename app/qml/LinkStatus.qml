import QtQuick
import Footstation

// One link at a glance: whether datagrams arrive (and how many a second), the set-up error, and
// what was dropped. `link` is any link object with the usual status properties.
Item {
    id: root
    property var link
    property string name
    property bool compact: false
    readonly property bool hasLink: link !== null && link !== undefined
    readonly property string error: hasLink && link.error ? link.error : ""
    readonly property bool live: hasLink && link.live
    readonly property string warning: hasLink && link.warning ? link.warning : ""
    readonly property color stateColor: !hasLink ? Theme.textFaint : error.length > 0 ? Theme.bad
        : live && warning.length === 0 ? Theme.ok : Theme.warn
    readonly property string summary: !hasLink ? "not set up"
        : error.length > 0 ? error
        : warning.length > 0 ? warning
        : live ? Math.round(link.rate) + " Hz" : "no data"
    readonly property string drops: hasLink
        ? "dropped " + link.droppedCount + " · rejected " + link.rejectedSenderCount + " · failed " + link.failedCount
          + " · lost in the system " + link.kernelDroppedCount
        : ""

    implicitWidth: row.implicitWidth
    implicitHeight: 40
    width: implicitWidth; height: implicitHeight

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14; radius: 7
            color: root.stateColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.name + (root.hasLink ? "  :" + (root.link.boundPort > 0 ? root.link.boundPort : root.link.port) : "")
            color: Theme.text
            font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.summary
            color: root.stateColor
            elide: Text.ElideRight
            width: Math.min(implicitWidth, root.compact ? 360 : 640)
            font.family: Theme.font; font.pixelSize: Theme.small; font.bold: root.error.length > 0
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.compact && root.hasLink
            text: root.drops
            color: Theme.textDim
            font.family: Theme.font; font.pixelSize: Theme.small
        }
    }
}
