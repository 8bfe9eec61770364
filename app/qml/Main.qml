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
        port: Installation.leftPlatePort
        bindAddress: Installation.leftPlateBind
        acceptedSenders: Installation.acceptedSenders
    }
    WeighingScale {
        id: rightPlate
        objectName: "rightPlate"
        port: Installation.rightPlatePort
        bindAddress: Installation.rightPlateBind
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
    }

    readonly property var links: [
        { name: "Left plate", link: leftPlate },
        { name: "Right plate", link: rightPlate }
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
        }
        LivePage {
            id: livePage
            objectName: "livePage"
            y: 88; width: 1920; height: 992
            visible: topBar.page === 0
            capture: capture
            leftPlate: leftPlate
            rightPlate: rightPlate
            links: window.links
        }
        DiagnosticsPage {
            id: diagnostics
            objectName: "diagnosticsPage"
            y: 88; width: 1920; height: 992
            visible: topBar.page === 1
            links: window.links
        }
    }
}
