import QtQuick
import QtQuick3D
import Footstation

// The review's 3D foot view: the plate with three markers (left foot, right foot, both) whose
// heights follow their loads, joined by a line; turned, tilted and zoomed while the view is held
// (pressed with a finger or a mouse button). Two cameras: the orbit camera (CameraMove, which the
// review drives: set the review's `smoothUi3DCamera` to `cameraMove`) and the eased orbit camera
// (TamrelSmoothUi3DCamera, `eased: true`), which share the markers. The view can be enlarged over
// `magnifyParent` (CameraMove's enlarged view: its 3D panel, or its video panel `enlargedVideo`,
// which the review page may fill), with its own hold area; the enlarged 3D view shows the orbit
// camera.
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
    // Where the enlarged view opens, filling it (the review page); without one, the window.
    property Item magnifyParent: null
    // The enlarged view's video panel, for the review page's video (`enlargeVideo()` shows it).
    readonly property alias enlargedVideo: videoPanel
    // The enlarged view is open.
    readonly property bool enlarged: magnifyPanel.visible
    readonly property alias view3D: view3d
    readonly property alias enlargedView3D: enlargedView3d
    // The two feet's plates apart, centre to centre, in scene units (metres): each foot's marker
    // stands on its own plate, as the review's 2D plates are 20 cm apart.
    property real plateDistance: 0.20
    // Qt Quick's software renderer cannot draw a 3D scene: the view says so in its place.
    readonly property bool drawn: GraphicsInfo.api !== GraphicsInfo.Software

    // Both cameras back to their start poses.
    function resetView() {
        cameraMove.reset()
        smoothCamera.reset()
    }
    // The enlarged view with the 3D panel, with the video panel, and closed again.
    function enlarge() { cameraMove.openImage3D() }
    function enlargeVideo() { cameraMove.openVideo() }
    function closeEnlarged() { cameraMove.closeBtn() }

    // ------------------------------------------------------------------ station side
    // The enlarged 3D view takes the orbit camera's input, picking and view size while it is open.
    readonly property bool enlarged3D: magnifyPanel.visible && image3DPanel.visible
    PointerInput { id: pointer; anchors.fill: parent; enabled: !view.enlarged }
    PickRayCaster { id: picker; view: view.enlarged3D ? enlargedView3d : view3d }
    SceneObjectLink { id: viewRoot; item: content }
    SceneObjectLink { id: meshLink; item: meshPanel }
    SceneObjectLink { id: videoLink; item: videoPanel }
    SceneObjectLink { id: image3DLink; item: image3DPanel }
    SceneObjectLink { id: magnifyLink; item: magnifyPanel }

    // The model turns about its own up axis (y), which points out of the plate (world −z); the
    // plate carries the markers: its x is the feet's forward direction, y sideways, z the height.
    SceneTransform { id: modelPose; objectName: "modelPose"; eulerAngles: Qt.vector3d(270, 0, 0) }
    SceneTransform { id: platePose; parentTransform: modelPose; eulerAngles: Qt.vector3d(270, 270, 0) }
    // Each foot's plate on the common one: the left foot's towards −y, the right's towards +y (the
    // markers' panel positions are each about their own foot's plate centre).
    SceneTransform { id: leftFootPose; objectName: "leftFootPose"; parentTransform: platePose; position: Qt.vector3d(0, -view.plateDistance / 2, 0) }
    SceneTransform { id: rightFootPose; objectName: "rightFootPose"; parentTransform: platePose; position: Qt.vector3d(0, view.plateDistance / 2, 0) }
    // Markers: cylinders standing on their foot's plate (their length axis, y, along the plate's
    // z); the combined one on the common plate, between the two.
    SceneTransform {
        id: leftPose; objectName: "leftPointPose"; parentTransform: leftFootPose
        eulerAngles: Qt.vector3d(90, 0, 0); scale: Qt.vector3d(0.014, 0, 0.014)
    }
    SceneTransform {
        id: rightPose; objectName: "rightPointPose"; parentTransform: rightFootPose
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

    // Orbit camera: 0.5 behind and above the plate's centre, tilted 40° from straight above; its
    // field of view holds the plate with the markers of a heavy person in a short view too.
    SceneCamera {
        id: orbitCamera; objectName: "orbitCamera"
        position: Qt.vector3d(0, -0.3214, -0.3830); eulerAngles: Qt.vector3d(320, 0, 0)
        fieldOfView: 42
        viewSize: view.enlarged3D ? Qt.size(enlargedView3d.width, enlargedView3d.height) : Qt.size(view3d.width, view3d.height)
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
        magnifyMoveBtn: magnifyHold
        mesh: meshLink
        video: videoLink
        image3D: image3DLink
        magnify: magnifyLink
        leftPoint: leftPose
        rightPoint: rightPose
        centerPoint: centerPose
        myLine: linePose
        myCamera: orbitCamera
        zoomTarget: zoomTargetPose
        model: modelPose
        input: view.enlarged3D ? enlargedPointer : pointer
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
        // The camera starts 40° from straight above: it tilts up to straight above and down to
        // 10° above the plate, never under it.
        maxRotV: 40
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
    FootScene3D {
        id: scene
        orbitCamera: orbitCamera
        easedCamera: easedCamera
        modelPose: modelPose
        platePose: platePose
        leftFootPose: leftFootPose
        rightFootPose: rightFootPose
        leftPose: leftPose
        rightPose: rightPose
        centerPose: centerPose
        linePose: linePose
    }
    // Both views draw into a texture of their own (Quick 3D's offscreen mode), so that an item grab
    // (the animated-JPG capture) reads what the screen shows also on the scaled canvas: drawn
    // inline, the 3D content of a grab lands off its place. No multisampling: where the screen is
    // drawn in software it doubles the processor time (bench/qt/view3d_bench.cpp).
    SceneEnvironment {
        id: environment
        backgroundMode: SceneEnvironment.Color
        clearColor: Theme.inset
    }

    // The view with its hold areas and controls; Set3DActive shows and hides it. A small view (a
    // card of the review page) keeps its buttons and legend in strips above and below the scene,
    // off the model; a large one draws them over the scene's corners.
    Item {
        id: content
        anchors.fill: parent
        readonly property bool compact: width < 640 || height < 320
        readonly property real barHeight: compact ? 48 : 0

        Item {
            id: sceneArea
            objectName: "footSceneArea"
            anchors.fill: parent
            anchors.topMargin: content.barHeight
            anchors.bottomMargin: 0
        }
        View3D {
            id: view3d
            anchors.fill: sceneArea
            importScene: scene
            camera: view.eased ? scene.easedCameraNode : scene.orbitCameraNode
            environment: environment
            // Behind the enlarged view it is not drawn: one picture of the scene at a time.
            visible: !view.enlarged && view.drawn
        }
        Text {
            objectName: "view3DNotDrawn"
            anchors.fill: sceneArea
            anchors.margins: 16
            visible: !view.drawn
            text: "The 3D view needs the graphics card.\nThis station draws its screen without it\n(started with --software-rendering)."
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
            color: Theme.textDim
            font.family: Theme.font; font.pixelSize: Theme.small
        }
        // The hold areas: the whole view, for the camera that is shown.
        ButtonElement {
            id: orbitHold
            objectName: "orbitHold"
            anchors.fill: sceneArea
            visible: !view.eased && !view.enlarged
        }
        ButtonElement {
            id: easedHold
            objectName: "easedHold"
            anchors.fill: sceneArea
            visible: view.eased && !view.enlarged
        }

        // A small view gets shorter buttons and no hint.
        Row {
            visible: view.drawn
            anchors.right: parent.right; anchors.top: parent.top
            anchors.margins: content.compact ? 0 : 12
            spacing: content.compact ? 6 : 8
            StationButton {
                objectName: "easedViewButton"
                text: content.compact ? "Eased" : "Eased view"
                width: content.compact ? 100 : 160; height: content.compact ? 40 : 48
                primary: false
                checked: view.eased
                onClicked: view.eased = !view.eased
            }
            StationButton {
                objectName: "resetViewButton"
                text: content.compact ? "Reset" : "Reset view"
                width: content.compact ? 100 : 160; height: content.compact ? 40 : 48
                primary: false
                onClicked: view.resetView()
            }
            StationButton {
                objectName: "enlargeButton"
                text: "Enlarge"
                width: content.compact ? 112 : 124; height: content.compact ? 40 : 48
                primary: false
                onClicked: view.enlarge()
            }
        }
        // The legend: in a small view over the scene's empty top-left corner, else at its foot.
        Column {
            x: content.compact ? sceneArea.x + 10 : 14
            y: content.compact ? sceneArea.y + 8 : content.height - height - 14
            width: parent.width - 28
            spacing: 6
            Legend {}
            Text {
                width: parent.width
                visible: !content.compact
                wrapMode: Text.WordWrap
                text: view.eased
                      ? "Hold the view and drag: sideways spins, up or down tilts · wheel or two fingers: distance"
                      : "Hold the view and drag: one finger or the right button turns and tilts, the left button pans · wheel or two fingers: zoom"
                color: Theme.textFaint
                font.family: Theme.font; font.pixelSize: Theme.small
            }
        }
    }

    // ------------------------------------------------------------------ the enlarged view
    // Its four parts are shown and hidden by the orbit camera component (their `visible` is the
    // station's to set).
    Item {
        id: magnifyPanel
        objectName: "magnifyPanel"
        parent: view.magnifyParent ? view.magnifyParent : view.Window.contentItem
        anchors.fill: parent
        z: 1000
        visible: false

        // The backdrop: takes every press, so that nothing under the enlarged view reacts.
        Rectangle {
            id: meshPanel
            anchors.fill: parent
            visible: false
            color: Theme.background
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onWheel: (wheel) => wheel.accepted = true
            }
        }
        Item {
            id: videoPanel
            objectName: "enlargedVideo"
            anchors.fill: parent; anchors.margins: 24; anchors.topMargin: 88
            visible: false
        }
        Item {
            id: image3DPanel
            objectName: "enlargedImage3D"
            anchors.fill: parent; anchors.margins: 24; anchors.topMargin: 88
            visible: false

            View3D {
                id: enlargedView3d
                anchors.fill: parent
                    importScene: scene
                camera: scene.orbitCameraNode
                environment: environment
            }
            PointerInput { id: enlargedPointer; anchors.fill: parent }
            ButtonElement {
                id: magnifyHold
                objectName: "magnifyHold"
                anchors.fill: parent
            }
            Legend {
                anchors.left: parent.left; anchors.bottom: parent.bottom; anchors.margins: 16
            }
        }
        Row {
            anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 16
            spacing: 10
            StationButton {
                objectName: "enlargedResetButton"
                text: "Reset view"
                primary: false
                visible: image3DPanel.visible
                onClicked: cameraMove.reset()
            }
            StationButton {
                objectName: "closeEnlargedButton"
                text: "Close"
                onClicked: view.closeEnlarged()
            }
        }
    }
}
