import QtQuick
import Footstation

// Records what `target` shows (the review's 3D view) as an animated JPG: a numbered sequence of
// JPEG images, one frame in 41 (about 1.5 images a second), in a folder of its own in the video
// folder, which opens in the system's viewer when the recording is saved. A click starts and a
// second click stops; with `holdToRecord` it records while the control is held down. While it
// records it shows a red dot and the images taken; while the last images are written, "Saving…".
Item {
    id: control
    property Item target: null
    property bool holdToRecord: false
    // The recordings list (a VideoListPanel), refreshed when a recording is saved.
    property alias videoListPanel: jpg.videoListPanel
    readonly property alias capture: jpg
    readonly property bool capturing: jpg.isPhoto
    // A recording was saved in `folder`.
    signal saved(string folder)
    // What became of the last capture, for the page to show; `failed` when it went wrong.
    readonly property bool failed: (jpg.lastError.length > 0 && !jpg.isPhoto) || jpg.writeFailed
    readonly property string message: jpg.writeFailed ? qsTr("Writing failed: %1 images saved; stop to keep them").arg(jpg.imagesTaken)
                                      : failed ? jpg.lastError : ""

    implicitWidth: button.width
    implicitHeight: button.height

    ItemCamera { id: camera; item: control.target }
    JPG {
        id: jpg
        objectName: "jpgCapture"
        cam: camera
        onSaved: (folder) => control.saved(folder)
    }

    JPGButton {
        id: button
        objectName: "jpgCaptureButton"
        width: Math.max(220, label.implicitWidth + dot.width + 64)
        height: Theme.touch
        interactable: jpg.available && control.target !== null
        onClicked: {
            if (control.holdToRecord) return
            if (jpg.isPhoto) jpg.stopRecording()
            else jpg.startRecording()
        }
        onTouchDown: if (control.holdToRecord) jpg.startRecording()
        onTouchUp: if (control.holdToRecord) jpg.stopRecording()

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            opacity: button.interactable ? 1.0 : 0.45
            color: jpg.isPhoto ? (button.pressed ? Qt.darker(Theme.bad, 1.3) : Theme.bad)
                               : (button.pressed ? "#22303F" : button.hovered ? "#1E2A37" : "transparent")
            border.color: jpg.isPhoto ? "transparent" : Theme.cardBorder
            border.width: 2
        }
        Row {
            anchors.centerIn: parent
            spacing: 12
            Rectangle {
                id: dot
                width: 18; height: 18; radius: 9
                anchors.verticalCenter: parent.verticalCenter
                color: jpg.isPhoto ? "#FFFFFF" : Theme.bad
                SequentialAnimation on opacity {
                    running: jpg.isPhoto
                    loops: Animation.Infinite
                    onRunningChanged: if (!running) dot.opacity = 1.0
                    NumberAnimation { to: 0.25; duration: 500 }
                    NumberAnimation { to: 1.0; duration: 500 }
                }
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: !jpg.available ? qsTr("3D capture unavailable")
                      : jpg.isPhoto ? qsTr("Stop 3D capture · %1").arg(jpg.imagesTaken)
                      : jpg.finishing ? qsTr("Saving…")
                      : control.holdToRecord ? qsTr("Hold to capture 3D") : qsTr("Capture 3D view")
                color: jpg.isPhoto ? "#FFFFFF" : Theme.text
                font.family: Theme.font; font.pixelSize: Theme.body; font.bold: true
            }
        }
    }

}
