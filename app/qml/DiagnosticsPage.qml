import QtQuick
import Footstation

// What reaches the station, link by link: set-up errors, datagram rates and every counter; and
// the two diagnostic receivers.
Item {
    id: page
    property var links: []
    default property alias receivers: receiverArea.data

    Card {
        x: 24; y: 16; width: 1872; height: 420
        title: "Device links"
        subtitle: "datagrams per second, and what was dropped: at the queue's cap, from senders not accepted, failed"

        Column {
            anchors.fill: parent
            spacing: 14
            Repeater {
                model: page.links
                Rectangle {
                    required property var modelData
                    width: parent.width; height: 60
                    radius: 10
                    color: Theme.inset
                    LinkStatus {
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        link: modelData.link
                        name: modelData.name
                    }
                }
            }
        }
    }
    Item {
        id: receiverArea
        x: 24; y: 452; width: 1872; height: 520
    }
}
