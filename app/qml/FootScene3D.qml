import QtQuick
import QtQuick3D
import Footstation

// The 3D foot view's scene: its two cameras, the light, the plate and the markers with their line,
// each placed by the station transform it is given. FootView3D shows it in one or two views.
Node {
    id: scene
    required property SceneCamera orbitCamera
    required property SceneCamera easedCamera
    required property SceneTransform modelPose
    required property SceneTransform platePose
    required property SceneTransform leftFootPose
    required property SceneTransform rightFootPose
    required property SceneTransform leftPose
    required property SceneTransform rightPose
    required property SceneTransform centerPose
    required property SceneTransform linePose
    readonly property alias orbitCameraNode: orbitCameraNode
    readonly property alias easedCameraNode: easedCameraNode

    PerspectiveCamera {
        id: orbitCameraNode
        position: scene.orbitCamera.nodePosition; rotation: scene.orbitCamera.nodeRotation
        fieldOfView: scene.orbitCamera.fieldOfView
        clipNear: 0.01; clipFar: 50
    }
    PerspectiveCamera {
        id: easedCameraNode
        position: scene.easedCamera.nodePosition; rotation: scene.easedCamera.nodeRotation
        fieldOfView: scene.easedCamera.fieldOfView
        clipNear: 0.01; clipFar: 50
    }
    // From behind the orbit camera's shoulder, so the markers' sides facing it are lit.
    DirectionalLight {
        eulerRotation: Qt.vector3d(40, 25, 0)
        ambientColor: Qt.rgba(0.30, 0.32, 0.36, 1)
    }

    StationNode {
        pose: scene.modelPose
        StationNode {
            pose: scene.platePose
            // Children in the plate's axes, z mirrored (see StationNode): x forward, y
            // sideways, +z into the plate. Cubes are 100 units across.
            Model {
                // The plate: 0.30 long, 0.34 wide, 0.01 thick, its top at the markers' base.
                objectName: "plateModel"
                source: "#Cube"
                pickable: true
                position: Qt.vector3d(0, 0, 0.005)
                scale: Qt.vector3d(0.0030, 0.0034, 0.0001)
                materials: PrincipledMaterial { baseColor: Theme.plate; roughness: 0.8 }
            }
            // Each foot's plate: where its marker can go (±1057 forwards, ±548 sideways), with its
            // centre lines.
            Repeater3D {
                model: [scene.leftFootPose, scene.rightFootPose]
                StationNode {
                    required property SceneTransform modelData
                    pose: modelData
                    Model {
                        source: "#Cube"
                        position: Qt.vector3d(0, 0, -0.0002)
                        scale: Qt.vector3d(0.00264, 0.00137, 0.000001)
                        materials: PrincipledMaterial { baseColor: Theme.foot; roughness: 0.9 }
                    }
                    Model {
                        source: "#Cube"
                        position: Qt.vector3d(0, 0, -0.0004)
                        scale: Qt.vector3d(0.00264, 0.00003, 0.000001)
                        materials: PrincipledMaterial { baseColor: Theme.footEdge; lighting: PrincipledMaterial.NoLighting }
                    }
                    Model {
                        source: "#Cube"
                        position: Qt.vector3d(0, 0, -0.0004)
                        scale: Qt.vector3d(0.00003, 0.00137, 0.000001)
                        materials: PrincipledMaterial { baseColor: Theme.footEdge; lighting: PrincipledMaterial.NoLighting }
                    }
                }
            }
            Model {
                // The toes' edge.
                source: "#Cube"
                position: Qt.vector3d(0.145, 0, -0.0004)
                scale: Qt.vector3d(0.0001, 0.0034, 0.000001)
                materials: PrincipledMaterial { baseColor: Theme.accent; lighting: PrincipledMaterial.NoLighting }
            }

            StationNode {
                pose: scene.leftFootPose
                StationNode {
                    pose: scene.leftPose
                    StationCylinder { objectName: "leftMarker"; tint: Theme.left; length: scene.leftPose.scale.y }
                }
            }
            StationNode {
                pose: scene.rightFootPose
                StationNode {
                    pose: scene.rightPose
                    StationCylinder { objectName: "rightMarker"; tint: Theme.right; length: scene.rightPose.scale.y }
                }
            }
            StationNode {
                pose: scene.centerPose
                StationCylinder { objectName: "centerMarker"; tint: Theme.combined; length: scene.centerPose.scale.y }
            }
        }
    }
    StationNode {
        pose: scene.linePose
        // Drawn twice as thick as the station's line scale gives, to be seen beside the markers.
        StationCylinder {
            objectName: "lineModel"; tint: Theme.line; length: scene.linePose.scale.y; lit: false
            scale: Qt.vector3d(0.02, 0.02, 0.02)
        }
    }
}
