import QtQuick
import QtQuick3D
import Footstation

// The review's 3D foot view: the plate with three markers (left foot, right foot, both) whose
// heights follow their loads, joined by a line; turned, tilted and zoomed while the view is held
// (pressed with a finger or a mouse button). Two cameras: the orbit camera (CameraMove, which the
// review drives: set the review's `smoothUi3DCamera` to `cameraMove`) and the eased orbit camera
// (TamrelSmoothUi3DCamera, `eased: true`), which share the markers.
//
// Gestures while the view is held: orbit camera: one finger or the secondary mouse button dragged
// sideways turns the model, up or down tilts the camera; the primary button (or one finger held
// still first) pans; two fingers or the wheel zoom towards the point between or under them. Eased
// camera: a drag with the primary button (or the secondary with Control) spins the view
// (sideways) or tilts it (up or down); the wheel and two fingers change its distance.
//
// Scene (station axes, one unit = 1 m of plate as the marker operations scale it): the plate lies
// in the world x-y plane, its front towards +y, its top towards −z, where the orbit camera looks
// at it from behind and above and the eased camera from straight above (its start pose).
Item {
    id: view
    objectName: "footView3D"

    // The orbit camera component, for the review (DataPanel.smoothUi3DCamera).
    readonly property alias cameraMove: cameraMove
    // The eased camera component.
    readonly property alias smoothCamera: smoothCamera
    // Shows the view through the eased camera, which the hold then moves instead of the orbit one.
    property bool eased: false
    // The areas that hold the view: the orbit camera's, and the eased camera's.
    readonly property alias holdArea: orbitHold
    readonly property alias easedHoldArea: easedHold
    readonly property alias view3D: view3d

    // Both cameras back to their start poses.
    function resetView() {
        cameraMove.reset()
        smoothCamera.reset()
    }

    // ------------------------------------------------------------------ station side
    PointerInput { id: pointer; anchors.fill: parent }
    PickRayCaster { id: picker; view: view3d }
    SceneObjectLink { id: viewRoot; item: view3d }

    // The model turns about its own up axis (y), which points out of the plate (world −z); the
    // plate carries the markers: its x is the feet's forward direction, y sideways, z the height.
    SceneTransform { id: modelPose; objectName: "modelPose"; eulerAngles: Qt.vector3d(270, 0, 0) }
    SceneTransform { id: platePose; parentTransform: modelPose; eulerAngles: Qt.vector3d(270, 270, 0) }
    // Markers: cylinders standing on the plate (their length axis, y, along the plate's z).
    SceneTransform {
        id: leftPose; objectName: "leftPointPose"; parentTransform: platePose
        eulerAngles: Qt.vector3d(90, 0, 0); scale: Qt.vector3d(0.014, 0, 0.014)
    }
    SceneTransform {
        id: rightPose; objectName: "rightPointPose"; parentTransform: platePose
        eulerAngles: Qt.vector3d(90, 0, 0); scale: Qt.vector3d(0.014, 0, 0.014)
    }
    SceneTransform {
        id: centerPose; objectName: "centerPointPose"; parentTransform: platePose
        eulerAngles: Qt.vector3d(90, 0, 0); scale: Qt.vector3d(0.018, 0, 0.018)
    }
    // The line lies just above the plate.
    SceneTransform { id: linePose; objectName: "linePose"; position: Qt.vector3d(0, 0, -0.002); scale: Qt.vector3d(0.005, 0, 0.005) }
    SceneTransform { id: zoomTargetPose; objectName: "zoomTargetPose" }
    SceneTransform { id: pivotPose }

    // Orbit camera: 0.5 behind and above the plate's centre, tilted 40° from straight above.
    SceneCamera {
        id: orbitCamera; objectName: "orbitCamera"
        position: Qt.vector3d(0, -0.3214, -0.3830); eulerAngles: Qt.vector3d(320, 0, 0)
        fieldOfView: 50
        viewSize: Qt.size(view3d.width, view3d.height)
    }
    // Eased camera: one unit straight above the plate, as its reset puts it.
    SceneCamera {
        id: easedCamera; objectName: "easedCamera"
        position: Qt.vector3d(0, 0, -1)
        fieldOfView: 30
        viewSize: Qt.size(view3d.width, view3d.height)
    }

    CameraMove {
        id: cameraMove
        objectName: "cameraMove"
        target: viewRoot
        moveBtn: orbitHold
        leftPoint: leftPose
        rightPoint: rightPose
        centerPoint: centerPose
        myLine: linePose
        myCamera: orbitCamera
        zoomTarget: zoomTargetPose
        model: modelPose
        input: pointer
        physics: picker
        // Scaled to a plate a third of a unit across. The zoom rate serves the wheel (a notch
        // moves 2 × the frame time, about 0.03 units) and the pinch (200 pixels of spreading
        // move about 0.7 units) alike.
        zoomRate: 2
        minObservationDis: 0.15
        maxObservationDis: 1.5
        maxDisH: 0.3
        maxDisV: 0.6
        deltaMoveSpeed: 0.2
    }
    TamrelSmoothUi3DCamera {
        id: smoothCamera
        objectName: "smoothCamera"
        pivot: pivotPose
        target: viewRoot
        moveBtn: easedHold
        leftPoint: leftPose
        rightPoint: rightPose
        centerPoint: centerPose
        myLine: linePose
        transform: easedCamera
        input: pointer
        minDistance: 0.5
        maxDistance: 2
    }

    // ------------------------------------------------------------------ the picture
    View3D {
        id: view3d
        anchors.fill: parent
        camera: view.eased ? easedCameraNode : orbitCameraNode
        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Color
            clearColor: Theme.inset
            antialiasingMode: SceneEnvironment.MSAA
            antialiasingQuality: SceneEnvironment.Medium
        }

        PerspectiveCamera {
            id: orbitCameraNode
            position: orbitCamera.nodePosition; rotation: orbitCamera.nodeRotation
            fieldOfView: orbitCamera.fieldOfView
            clipNear: 0.01; clipFar: 50
        }
        PerspectiveCamera {
            id: easedCameraNode
            position: easedCamera.nodePosition; rotation: easedCamera.nodeRotation
            fieldOfView: easedCamera.fieldOfView
            clipNear: 0.01; clipFar: 50
        }
        // From behind the orbit camera's shoulder, so the markers' sides facing it are lit.
        DirectionalLight {
            eulerRotation: Qt.vector3d(40, 25, 0)
            ambientColor: Qt.rgba(0.30, 0.32, 0.36, 1)
        }

        StationNode {
            pose: modelPose
            StationNode {
                pose: platePose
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
                Model {
                    // Where the markers can go: each foot's plate (±1057 forwards, ±548 sideways).
                    source: "#Cube"
                    position: Qt.vector3d(0, 0, -0.0002)
                    scale: Qt.vector3d(0.00264, 0.00137, 0.000001)
                    materials: PrincipledMaterial { baseColor: Theme.foot; roughness: 0.9 }
                }
                Model {
                    // The centre lines.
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
                Model {
                    // The toes' edge.
                    source: "#Cube"
                    position: Qt.vector3d(0.145, 0, -0.0004)
                    scale: Qt.vector3d(0.0001, 0.0034, 0.000001)
                    materials: PrincipledMaterial { baseColor: Theme.accent; lighting: PrincipledMaterial.NoLighting }
                }

                StationNode {
                    pose: leftPose
                    StationCylinder { objectName: "leftMarker"; tint: Theme.left; length: leftPose.scale.y }
                }
                StationNode {
                    pose: rightPose
                    StationCylinder { objectName: "rightMarker"; tint: Theme.right; length: rightPose.scale.y }
                }
                StationNode {
                    pose: centerPose
                    StationCylinder { objectName: "centerMarker"; tint: Theme.combined; length: centerPose.scale.y }
                }
            }
        }
        StationNode {
            pose: linePose
            // Drawn twice as thick as the station's line scale gives, to be seen beside the markers.
            StationCylinder {
                objectName: "lineModel"; tint: Theme.line; length: linePose.scale.y; lit: false
                scale: Qt.vector3d(0.02, 0.02, 0.02)
            }
        }
    }

    // ------------------------------------------------------------------ holding and controls
    // The hold areas: the whole view, for the camera that is shown.
    ButtonElement {
        id: orbitHold
        objectName: "orbitHold"
        anchors.fill: parent
        visible: !view.eased
    }
    ButtonElement {
        id: easedHold
        objectName: "easedHold"
        anchors.fill: parent
        visible: view.eased
    }

    Row {
        anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 12
        spacing: 10
        StationButton {
            id: easedButton
            objectName: "easedViewButton"
            text: "Eased view"
            primary: false
            checked: view.eased
            onClicked: view.eased = !view.eased
        }
        StationButton {
            id: resetButton
            objectName: "resetViewButton"
            text: "Reset view"
            primary: false
            onClicked: view.resetView()
        }
    }
    Row {
        anchors.left: parent.left; anchors.top: parent.top; anchors.margins: 16
        spacing: 18
        Repeater {
            model: [["left", Theme.left], ["right", Theme.right], ["both", Theme.combined]]
            Row {
                required property var modelData
                spacing: 6
                Rectangle { width: 14; height: 14; radius: 7; color: parent.modelData[1]; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: parent.modelData[0]
                    color: Theme.textDim
                    font.family: Theme.font; font.pixelSize: Theme.small
                }
            }
        }
    }
    Text {
        anchors.left: parent.left; anchors.bottom: parent.bottom; anchors.margins: 14
        width: parent.width - 28
        wrapMode: Text.WordWrap
        text: view.eased
              ? "Hold the view and drag: sideways spins, up or down tilts · wheel or two fingers: distance"
              : "Hold the view and drag: one finger or the right button turns and tilts, the left button pans · wheel or two fingers: zoom"
        color: Theme.textFaint
        font.family: Theme.font; font.pixelSize: Theme.small
    }
}
