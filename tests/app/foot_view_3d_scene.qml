import QtQuick
import QtQuick.Window
import Footstation

// The 3D foot view alone in a window, as the review page embeds it.
Window {
    width: 900; height: 640
    visible: true
    color: Theme.background

    FootView3D {
        anchors.fill: parent
    }
}
