import QtQuick

// The flat middle of a rounded, bordered rectangle, drawn again as two opaque crossing bands
// without antialiasing, in the rectangle's own colour: the scene graph draws opaque items first
// and front to back, so the rounded rectangle's blended (antialiased) fill is then drawn only at
// its corners and edges. What is shown does not change. Place it as the rectangle's first child.
Item {
    id: interior
    property color color
    // The rounded rectangle's corner radius and border width.
    property real radius
    property real border
    // Clear of the border and its antialiased fringe (a pixel either side, at any scale).
    readonly property real edge: border + 2

    anchors.fill: parent
    visible: color.a === 1 && width > 2 * radius && height > 2 * radius

    Rectangle {
        x: interior.edge; y: interior.radius
        width: interior.width - 2 * interior.edge; height: interior.height - 2 * interior.radius
        color: interior.color
        antialiasing: false
    }
    Rectangle {
        x: interior.radius; y: interior.edge
        width: interior.width - 2 * interior.radius; height: interior.height - 2 * interior.edge
        color: interior.color
        antialiasing: false
    }
}
