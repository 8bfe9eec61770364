import QtQuick
import QtQuick.Shapes
import Footstation

// A foot seen from above, sole down, toes up, drawn in a 100 × 200 box scaled to the item.
// Drawn as a left foot (big toe towards the right); `mirrored` draws the right foot.
Item {
    id: root
    property bool mirrored: false
    property color fill: Theme.foot
    property color edge: Theme.footEdge

    Shape {
        id: shape
        width: 100; height: 200
        transform: [
            Scale { xScale: (root.mirrored ? -1 : 1) * root.width / 100; yScale: root.height / 200 },
            Translate { x: root.mirrored ? root.width : 0 }
        ]
        layer.enabled: true
        layer.samples: 4
        // Drawn once into a multisampled layer at twice its size: smooth edges, redrawn only when it changes.
        layer.textureSize: Qt.size(Math.max(1, Math.ceil(2 * root.width)), Math.max(1, Math.ceil(2 * root.height)))

        ShapePath {
            fillColor: root.fill
            strokeColor: root.edge
            strokeWidth: 1.2
            // The sole: heel at the bottom, the arch on the inner (right) side.
            PathSvg {
                path: "M 50 194 C 34 194 24 184 23 168 C 22 150 21 132 20 112 C 19 92 17 74 20 60 "
                    + "C 22 50 27 44 34 42 C 46 39 62 37 76 36 C 84 36 88 42 88 52 "
                    + "C 88 66 84 78 80 92 C 76 106 70 118 70 132 C 70 150 76 162 76 174 "
                    + "C 76 186 66 194 50 194 Z"
            }
        }
        // The toes, big toe first.
        ShapePath { fillColor: root.fill; strokeColor: root.edge; strokeWidth: 1.2; PathAngleArc { centerX: 73; centerY: 21; radiusX: 11; radiusY: 14; startAngle: 0; sweepAngle: 360 } }
        ShapePath { fillColor: root.fill; strokeColor: root.edge; strokeWidth: 1.2; PathAngleArc { centerX: 55; centerY: 17; radiusX: 6.5; radiusY: 8.5; startAngle: 0; sweepAngle: 360 } }
        ShapePath { fillColor: root.fill; strokeColor: root.edge; strokeWidth: 1.2; PathAngleArc { centerX: 43; centerY: 20.5; radiusX: 6; radiusY: 7.5; startAngle: 0; sweepAngle: 360 } }
        ShapePath { fillColor: root.fill; strokeColor: root.edge; strokeWidth: 1.2; PathAngleArc { centerX: 33; centerY: 25.5; radiusX: 5.5; radiusY: 7; startAngle: 0; sweepAngle: 360 } }
        ShapePath { fillColor: root.fill; strokeColor: root.edge; strokeWidth: 1.2; PathAngleArc { centerX: 25; centerY: 33; radiusX: 5; radiusY: 6; startAngle: 0; sweepAngle: 360 } }
    }
}
