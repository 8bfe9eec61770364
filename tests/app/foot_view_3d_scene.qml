import QtQuick
import QtQuick.Window
import Footstation

// The 3D foot view alone in a window, as the review page embeds it: on a surface scaled to the
// window, as the station's reference canvas is.
Window {
    width: 900; height: 640
    visible: true
    color: Theme.background

    Item {
        width: 1125; height: 800
        scale: 0.8
        transformOrigin: Item.TopLeft

        FootView3D {
            anchors.fill: parent
        }
    }
}
