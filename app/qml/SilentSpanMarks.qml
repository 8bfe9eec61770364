import QtQuick
import Footstation

// Marks over a recording's time line where a plate sent nothing (its samples there hold the last
// values it sent), where journal damage was recovered, and where another device or two streams
// fed a plate. `sampleCount` samples span the item's width (the review's seek bar).
Item {
    id: marks
    property string recording
    property int sampleCount: 0
    readonly property int count: spans.count
    readonly property alias spans: spans

    height: 10
    visible: spans.count > 0 && sampleCount > 0

    SilentSpans {
        id: spans
        recording: marks.recording
    }
    Repeater {
        model: spans.spans
        Rectangle {
            required property var modelData
            objectName: "silentSpanMark"
            x: marks.width * modelData.first / marks.sampleCount
            width: Math.max(3, marks.width * (Math.min(modelData.end, marks.sampleCount) - modelData.first) / marks.sampleCount)
            height: marks.height; radius: 3
            color: Theme.warn
        }
    }
    Text {
        objectName: "silentSpansText"
        anchors.right: parent.right
        anchors.top: parent.bottom; anchors.topMargin: 4
        text: spans.summary
        color: Theme.warn
        font.family: Theme.font; font.pixelSize: Theme.small
    }
}
