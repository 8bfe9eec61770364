import QtQuick
import QtQuick3D

// A cylinder as the station's marker operations assume it: radius 0.5 and 2 long along its local
// y at scale 1 (Quick 3D's own is 50 and 100). Hidden while it has no length: a marker of no load.
Model {
    id: cylinder
    property color tint: "white"
    property real length: 1   // the node's y scale
    property bool lit: true

    source: "#Cylinder"
    scale: Qt.vector3d(0.01, 0.02, 0.01)
    visible: Math.abs(length) > 1e-6
    materials: PrincipledMaterial {
        baseColor: cylinder.tint
        roughness: 0.45
        lighting: cylinder.lit ? PrincipledMaterial.FragmentLighting : PrincipledMaterial.NoLighting
        // A negative load turns the marker inside out; both faces stay drawn.
        cullMode: Material.NoCulling
    }
}
