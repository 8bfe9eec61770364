import QtQuick
import QtQuick.Window
import Footstation

// The station's scene: the screen laid out on a 1920 × 1080 reference canvas scaled to the window,
// and the station's components with their settings and links. Installation settings (ports,
// addresses, accepted senders) come from the command line through `Installation`.
Window {
    id: window
    title: "Footstation"
    color: Theme.background
    width: 1600; height: 900
    minimumWidth: 640; minimumHeight: 360
    visible: false

    // ------------------------------------------------------------------ components
    WeighingScale {
        id: leftPlate
        objectName: "leftPlate"
        plateName: "left plate"
        port: Installation.leftPlatePort
        bindAddress: Installation.leftPlateBind
        expectedSender: Installation.leftPlateSender
        oneDevice: Installation.oneDevicePerPlate
        acceptedSenders: Installation.acceptedSenders
    }
    WeighingScale {
        id: rightPlate
        objectName: "rightPlate"
        plateName: "right plate"
        port: Installation.rightPlatePort
        bindAddress: Installation.rightPlateBind
        expectedSender: Installation.rightPlateSender
        oneDevice: Installation.oneDevicePerPlate
        acceptedSenders: Installation.acceptedSenders
    }
    WeighingScaleCaptureUI {
        id: capture
        objectName: "capture"
        weighingScale1: leftPlate
        weighingScale2: rightPlate
        zuoPoint: livePage.zuoPoint
        youPoint: livePage.youPoint
        zhongxinPoint: livePage.zhongxinPoint
        zuojiaoTexture: livePage.zuojiaoTexture
        youjiaoTexture: livePage.youjiaoTexture
        rectifyBtn: livePage.zeroButton
        plateWidthCm: Installation.plateWidthCm
        plateLengthCm: Installation.plateLengthCm
        sliders: livePage.sliders
        texts: livePage.texts
        lineDrawing: livePage.lineLayer
    }

    // The pressure mats: two, each on its own port, compared by the slider below the images.
    UDPManager {
        id: mat1
        objectName: "mat1"
        ip: Installation.matBind
        expectedSender: Installation.matSender
        port: Installation.matPort
        acceptedSenders: Installation.acceptedSenders
    }
    UDPManager {
        id: mat2
        objectName: "mat2"
        ip: Installation.mat2Bind
        expectedSender: Installation.mat2Sender
        port: Installation.mat2Port
        acceptedSenders: Installation.acceptedSenders
    }
    // Every frame of both mats kept beside a recording's data file while it runs.
    MatRecorder {
        id: matRecorder
        objectName: "matRecorder"
        leftMat: mat1
        rightMat: mat2
        capture: capture
    }
    // Cells below the mat's noise (values up to 2) stay clear; then blue to red over 0 .. 40.
    ColorGradient {
        id: pressureGradient
        colorKeys: [[0, "#1B4F8A"], [0.15, "#1F7FD0"], [0.35, "#19B8A6"], [0.55, "#7CD84A"], [0.78, "#FFC83A"], [1, "#FF4A3D"]]
        alphaKeys: [[0, 0], [0.05, 0], [0.06, 1], [1, 1]]
    }
    PressureMeasurement {
        id: pressure1
        objectName: "pressure1"
        uDP: mat1
        colorGradient: pressureGradient
        imageObj: livePage.leftMatGrid
        suofangxishu: 40
    }
    PressureMeasurement {
        id: pressure2
        objectName: "pressure2"
        uDP: mat2
        colorGradient: pressureGradient
        imageObj: livePage.rightMatGrid
        suofangxishu: 40
    }
    TMoveScal {
        root1: pressure1
        root2: pressure2
        slider: livePage.matRatio
    }

    // The diagnostic receivers.
    Server {
        id: server
        objectName: "server"
        localAddress: Installation.diagAddress
        port: Installation.diagPort
    }
    Server1 {
        id: server1
        objectName: "server1"
        port: Installation.diag1Port
    }
    Asdasd {
        server1: server1
        ttttt: diagnostics.messageText
    }

    // The review: opened from the recordings list (openRecording) or the command line.
    DataPanel {
        id: review
        objectName: "review"
        root: reviewPage
        widgets: reviewPage.widgets
        mediaPlayer: reviewPage.player
        chart: reviewPage.chartAdapter
        lineDrawing: reviewPage.trailLayer
        smoothUi3DCamera: reviewPage.footView.cameraMove
        measures: reviewPage.measures
    }
    // Opens a recording by its video's file name: the review page replaces the live page, whose
    // line between the markers is hidden meanwhile.
    function openRecording(name) {
        review.open(name)
        capture.hideLine()
    }
    function closeReview() {
        review.close()
        capture.showLine()
    }

    readonly property var links: [
        { name: "Left plate", link: leftPlate },
        { name: "Right plate", link: rightPlate },
        { name: "Left mat", link: mat1 },
        { name: "Right mat", link: mat2 }
    ]

    // ------------------------------------------------------------------ the screen
    ReferenceCanvas {
        id: canvas
        objectName: "canvas"
        width: 1920; height: 1080
        anchors.centerIn: parent
        scale: Math.min(window.width / width, window.height / height)

        TopBar {
            id: topBar
            standing: capture.isZhanding
            standingProgress: capture.zhandingjishi
            noData: livePage.videoCapture.platesNote
        }
        LivePage {
            id: livePage
            objectName: "livePage"
            y: 88; width: 1920; height: 992
            visible: topBar.page === 0 && !reviewPage.visible
            dialogOpen: calibrationDialog.visible || trialDialog.visible
            liveCapture: capture
            leftPlateLink: leftPlate
            rightPlateLink: rightPlate
            leftMatLink: mat1
            rightMatLink: mat2
            matGradient: pressureGradient
            trials: trials
            links: window.links
            // A row opens its recording through the review's open(), which also follows the
            // load; the list shows the review page and hides the live line itself.
            reviewPage: reviewPage
            onRecordingOpened: (name) => review.open(name)
        }
        // Trials: the catalogue, the calibration and the next trial; their bar in the top bar.
        TrialKeeper {
            id: trials
            objectName: "trials"
            liveCapture: capture
            videoCapture: livePage.videoCapture
            deletePanel: livePage.recordings.deletePanel
            allDeletePanel: livePage.recordings.allDeletePanel
            leftMinKgPerUnit: Installation.leftMinKgPerUnit
            leftMaxKgPerUnit: Installation.leftMaxKgPerUnit
            rightMinKgPerUnit: Installation.rightMinKgPerUnit
            rightMaxKgPerUnit: Installation.rightMaxKgPerUnit
        }
        TrialBar {
            objectName: "trialBar"
            width: 1920
            visible: livePage.visible
            trials: trials
            onCalibrateRequested: calibrationDialog.visible = true
            onTrialRequested: trialDialog.visible = true
        }
        DiagnosticsPage {
            id: diagnostics
            objectName: "diagnosticsPage"
            y: 88; width: 1920; height: 992
            visible: topBar.page === 1 && !reviewPage.visible
            links: window.links
            byteCounter: server
            messageReceiver: server1
        }
        // Shown by the review when a recording opens; a tab or the back button closes it.
        ReviewPage {
            id: reviewPage
            objectName: "reviewPage"
            y: 88; width: 1920; height: 992
            visible: false
            review: review
            trials: trials
            videoListPanel: livePage.recordings.list
            onBackRequested: window.closeReview()
        }
        CalibrationDialog {
            id: calibrationDialog
            objectName: "calibrationDialog"
            anchors.fill: parent
            z: 20
            visible: false
            trials: trials
            onClosed: visible = false
        }
        TrialDialog {
            id: trialDialog
            objectName: "trialDialog"
            anchors.fill: parent
            z: 20
            visible: false
            trials: trials
            onClosed: visible = false
        }
        Connections {
            target: topBar
            function onPageChanged() { if (reviewPage.visible) window.closeReview() }
        }
        Connections {
            target: topBar.liveTab
            function onClicked() { if (reviewPage.visible) window.closeReview() }
        }
    }
}
