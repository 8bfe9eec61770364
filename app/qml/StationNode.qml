import QtQuick
import QtQuick3D
import Footstation

// A 3D node placed by a station transform (SceneTransform): its local pose as the station has it,
// in Quick 3D's axes. Nest StationNodes as their transforms are parented.
//
// Children are drawn in Quick 3D's axes too: relative to the station's axes z is mirrored, so what
// the station calls +z (a marker's height) is −z for a child's position here.
Node {
    required property SceneTransform pose
    position: pose.nodePosition
    rotation: pose.nodeRotation
    scale: pose.nodeScale
}
