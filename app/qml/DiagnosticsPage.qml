import QtQuick
import Footstation

// What reaches the station, link by link: set-up errors, datagram rates and every counter; and
// the two diagnostic receivers.
Item {
    id: page
    property var links: []
    property var byteCounter
    property var messageReceiver
    readonly property alias messageText: messageText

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
    // The two diagnostic receivers: anything that reaches these ports shows here.
    Card {
        id: serverCard
        objectName: "serverCard"
        x: 24; y: 452; width: 924; height: 300
        title: "Byte counter"
        subtitle: page.byteCounter ? "UDP " + page.byteCounter.port + " on " + page.byteCounter.localAddress : ""
        readonly property string status: page.byteCounter ? page.byteCounter.ssssssdsdsd : ""
        readonly property bool failed: status.indexOf("error") >= 0
        Text {
            id: serverStatus
            objectName: "serverStatus"
            width: parent.width
            wrapMode: Text.Wrap
            text: serverCard.status.length > 0 ? serverCard.status : "waiting for a datagram"
            color: serverCard.failed ? Theme.bad : serverCard.status.length > 0 ? Theme.text : Theme.textFaint
            font.family: Theme.font; font.pixelSize: 34; font.bold: true
        }
        Text {
            anchors.bottom: parent.bottom
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Shows the length of the last datagram that reached this port, from any sender."
            color: Theme.textDim
            font.family: Theme.font; font.pixelSize: Theme.small
        }
    }
    Card {
        id: server1Card
        objectName: "server1Card"
        x: 972; y: 452; width: 924; height: 300
        title: "Message receiver"
        subtitle: page.messageReceiver ? "UDP " + page.messageReceiver.port + " on all addresses" : ""
        readonly property bool failed: messageText.text.indexOf("error") === 0
        TextElement {
            id: messageText
            objectName: "messageText"
            width: parent.width; height: 150
            Text {
                anchors.fill: parent
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                text: messageText.text.length > 0 ? messageText.text : "waiting for a message"
                color: server1Card.failed ? Theme.bad : messageText.text.length > 0 ? Theme.text : Theme.textFaint
                font.family: Theme.font; font.pixelSize: 34; font.bold: true
            }
        }
        Text {
            anchors.bottom: parent.bottom
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Shows the text of the last datagram that reached this port, from any sender."
            color: Theme.textDim
            font.family: Theme.font; font.pixelSize: Theme.small
        }
    }
    // The cameras the station finds; the live page films with the first unless told otherwise.
    Card {
        id: camerasCard
        objectName: "camerasCard"
        x: 24; y: 768; width: 1872; height: 150
        title: "Cameras"
        subtitle: "found on this machine; footstation --camera NAME picks one, --camera test-pattern the test pattern"
        Text {
            id: cameraNames
            objectName: "cameraNames"
            width: parent.width
            wrapMode: Text.Wrap
            text: Cameras.names.length > 0 ? Cameras.names.join("   ·   ") : "No camera found: the live page films the test pattern"
            color: Cameras.names.length > 0 ? Theme.text : Theme.textFaint
            font.family: Theme.font; font.pixelSize: Theme.body; font.bold: Cameras.names.length > 0
        }
        // Who draws the screen: the graphics card (through which interface), or the software
        // renderer, then why the interfaces tried before it did not start (the log has it all).
        Text {
            objectName: "screenRenderer"
            anchors.bottom: parent.bottom
            width: parent.width
            elide: Text.ElideRight
            text: Graphics.summary
            color: Theme.textDim
            font.family: Theme.font; font.pixelSize: Theme.small
        }
    }
}
