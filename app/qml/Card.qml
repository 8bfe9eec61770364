import QtQuick
import Footstation

// A panel of the screen with a title.
Rectangle {
    id: card
    property string title
    property string subtitle
    default property alias content: body.data
    property alias header: headerRight.data

    color: Theme.card
    radius: Theme.radius
    border.color: Theme.cardBorder
    border.width: 2

    Text {
        id: titleText
        x: 24; y: 18
        text: card.title
        color: Theme.text
        font.family: Theme.font; font.pixelSize: Theme.title; font.bold: true
    }
    Text {
        anchors.left: titleText.right; anchors.leftMargin: 14
        anchors.baseline: titleText.baseline
        text: card.subtitle
        color: Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.small
    }
    Item {
        id: headerRight
        anchors.right: parent.right; anchors.rightMargin: 16
        y: 10; height: 56
        width: childrenRect.width
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: 70
        anchors.margins: 16
    }
}
