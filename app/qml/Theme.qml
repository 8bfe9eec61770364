pragma Singleton
import QtQuick

// Colours, type sizes and spacing of the station's screen, in reference-canvas pixels (1920 × 1080).
QtObject {
    readonly property color background: "#0D141C"
    readonly property color card: "#141E29"
    readonly property color cardBorder: "#223142"
    readonly property color inset: "#0F1821"
    readonly property color plate: "#18232F"
    readonly property color plateLine: "#263647"
    readonly property color foot: "#2A3B4E"
    readonly property color footEdge: "#5E7891"

    readonly property color text: "#E9EFF5"
    readonly property color textDim: "#90A3B6"
    readonly property color textFaint: "#5D7084"

    readonly property color left: "#4CB8F5"
    readonly property color right: "#FFA94D"
    readonly property color combined: "#FFFFFF"
    readonly property color line: Qt.rgba(0, 1, 0, 1)

    readonly property color ok: "#3FCF7C"
    readonly property color warn: "#F2B544"
    readonly property color bad: "#FF5E5E"
    readonly property color accent: "#3D8BFD"

    readonly property string font: "DejaVu Sans"
    readonly property int small: 18
    readonly property int body: 22
    readonly property int title: 26
    readonly property int big: 64

    readonly property int radius: 14
    readonly property int gap: 24
    readonly property int touch: 64
}
