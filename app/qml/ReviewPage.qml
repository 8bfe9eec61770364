import QtQuick
import QtQuick.Controls
import QtCharts
import QtMultimedia
import Footstation

// The review screen (the review's `root`): a recording's video with its controls, the chart of
// the left, right and combined load with the tooltip line at the present sample, both feet with
// their centres of pressure and trails, and the figures of the present sample. The station writes
// every widget named after a field of the review (objectName); this file only lays them out.
//
// The 3D foot view (in view3DPlace, its eased camera driven by the review through
// `footView.cameraMove`), the measures panel (measuresPlace) and the animated-JPG control
// (jpgPlace) have their places beside the chart.
Item {
    id: page
    property var review              // the DataPanel
    property var videoListPanel      // the recordings list, refreshed when an animated JPG is saved
    signal backRequested()

    readonly property alias player: player
    readonly property alias chartAdapter: chartAdapter
    readonly property alias trailLayer: trailLayer
    readonly property alias view3DPlace: view3DPlace
    readonly property alias footView: footView
    readonly property alias measuresPlace: measuresPlace
    readonly property alias jpgPlace: jpgPlace
    readonly property alias measures: measuresPanel.measures
    readonly property bool hasRecording: review !== null && review !== undefined && review.hasRecording
    onReviewChanged: zoomSlider.show()

    VideoPlayerAdapter {
        id: player
        objectName: "reviewPlayer"
        videoOutput: videoOutput
    }
    LineChartAdapter {
        id: chartAdapter
        objectName: "reviewChart"
        chartView: chart
        series: [zuoSeries, youSeries, heSeries]
        xAxis: xAxis
        yAxis: yAxis
    }

    // The play and pause buttons change places, and the indicators with them.
    function play() {
        review.onPlayButton()
        playBtn.visible = false
        pauseBtn.visible = true
        bofang.visible = false
        zanting.visible = true
    }
    function pause() {
        review.onPauseButton()
        pauseBtn.visible = false
        playBtn.visible = true
        zanting.visible = false
        bofang.visible = true
    }
    // The keyboard: space plays and pauses, the arrow keys step one sample.
    Shortcut { sequence: "Space"; enabled: page.visible && page.review !== null; onActivated: pauseBtn.visible ? page.pause() : page.play() }
    Shortcut { sequence: "Left"; enabled: page.visible && page.review !== null; onActivated: page.review.onPrevFrame() }
    Shortcut { sequence: "Right"; enabled: page.visible && page.review !== null; onActivated: page.review.onNextFrame() }

    // ---------------------------------------------------------------- header
    StationButton {
        id: backButton
        objectName: "backButton"
        x: 24; y: 8
        width: 240
        primary: false
        text: "◀  Back to live"
        onClicked: page.backRequested()
    }
    Text {
        x: 290; y: 14
        text: "Review"
        color: Theme.text
        font.family: Theme.font; font.pixelSize: Theme.title; font.bold: true
    }
    Text {
        objectName: "recordingName"
        x: 400; y: 18
        text: page.review ? page.review.recordingName : ""
        color: Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.body
    }
    // The data file's fate: loading, or why it cannot be read.
    Row {
        x: 1100; y: 12
        spacing: 12
        visible: page.review !== undefined && page.review !== null && page.review.loading
        BusyIndicator { width: 48; height: 48; running: parent.visible }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Loading the recording's data…"
            color: Theme.warn
            font.family: Theme.font; font.pixelSize: Theme.body
        }
    }
    Text {
        objectName: "loadErrorText"
        x: 1100; y: 8; width: 796; height: 64
        visible: text.length > 0
        text: page.review && page.review.loadError.length > 0 ? "The data of this recording cannot be read: " + page.review.loadError : ""
        color: Theme.bad
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        maximumLineCount: 2
        font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
    }

    // ---------------------------------------------------------------- video
    Card {
        id: videoCard
        x: 24; y: 80; width: 760; height: 480
        title: "Video"
        subtitle: player.status === "ready" ? "" : player.status === "loading" ? "opening…" : ""

        Rectangle {
            id: videoFrame
            width: parent.width; height: 262
            color: "#000000"
            radius: 6
            VideoOutput {
                id: videoOutput
                anchors.fill: parent
                fillMode: VideoOutput.PreserveAspectFit
            }
            Text {
                objectName: "videoErrorText"
                anchors.centerIn: parent
                width: parent.width - 40
                visible: player.errorText.length > 0
                text: player.errorText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: Theme.bad
                font.family: Theme.font; font.pixelSize: Theme.body; font.bold: true
            }
            // The play indicator (shown when a recording opens) and the playing badge.
            Item {
                id: bofang
                objectName: "bofang"
                anchors.fill: parent
                Rectangle {
                    anchors.centerIn: parent
                    width: 96; height: 96; radius: 48
                    color: "#80000000"
                    border.color: "#C0FFFFFF"; border.width: 3
                    visible: player.status === "ready"
                    Text { anchors.centerIn: parent; anchors.horizontalCenterOffset: 4; text: "▶"; color: "white"; font.pixelSize: 44 }
                }
            }
            Rectangle {
                id: zanting
                objectName: "zanting"
                x: 12; y: 12; width: 120; height: 34; radius: 17
                color: "#B0000000"
                visible: false
                Text { anchors.centerIn: parent; text: "● playing"; color: Theme.ok; font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true }
            }
        }
        SeekBar {
            id: videoSeekSlider
            objectName: "videoSeekSlider"
            y: 270; width: parent.width
            onPressedOnBar: page.review.onVideoSliderDown()
            onReleasedOnBar: page.review.onVideoSliderUp()
        }
        // Where a plate sent nothing during the recording.
        SilentSpanMarks {
            objectName: "silentSpanMarks"
            x: videoSeekSlider.x; y: videoSeekSlider.y + videoSeekSlider.height - 6
            width: videoSeekSlider.width
            recording: page.openName
            sampleCount: chartAdapter.dataCount
        }
        Row {
            y: 326
            spacing: 14
            StationButton {
                objectName: "prevFrameButton"
                text: "◀ 1"
                width: 120
                primary: false
                onClicked: page.review.onPrevFrame()
            }
            Item {
                width: 170; height: Theme.touch
                StationButton {
                    id: playBtn
                    objectName: "playBtn"
                    anchors.fill: parent
                    text: "▶  Play"
                    onClicked: page.play()
                }
                StationButton {
                    id: pauseBtn
                    objectName: "PauseBtn"
                    anchors.fill: parent
                    visible: false
                    text: "❚❚  Pause"
                    onClicked: page.pause()
                }
                // A one-sample step pauses: the playing badge goes with the pause button.
                Connections {
                    target: pauseBtn
                    function onVisibleChanged() { if (!pauseBtn.visible) zanting.visible = false }
                }
            }
            StationButton {
                objectName: "nextFrameButton"
                text: "1 ▶"
                width: 120
                primary: false
                onClicked: page.review.onNextFrame()
            }
            TextElement {
                id: timer
                objectName: "timer"
                width: 250; height: Theme.touch
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    text: timer.text.length > 0 ? "sample " + timer.text : ""
                    color: Theme.text
                    font.family: Theme.font; font.pixelSize: Theme.title; font.bold: true
                }
            }
        }
    }

    // ---------------------------------------------------------------- feet
    Card {
        id: feetCard
        x: 808; y: 80; width: 560; height: 480
        title: "Centre of pressure"
        subtitle: "trails from the first sample"

        Item {
            id: feetArea
            objectName: "reviewFeetArea"
            anchors.fill: parent
            // One reference pixel is a millimetre of plate: plates 16 cm × 30 cm, centres 20 cm apart.
            readonly property real plateWidth: 160
            readonly property real plateLength: 300
            readonly property real spacing: 200

            Repeater {
                model: [-1, 1]
                Rectangle {
                    required property int modelData
                    x: feetArea.width / 2 + modelData * feetArea.spacing / 2 - width / 2
                    y: (feetArea.height - height) / 2
                    width: feetArea.plateWidth; height: feetArea.plateLength
                    radius: 12
                    color: Theme.plate
                    border.color: Qt.darker(modelData < 0 ? Theme.left : Theme.right, 1.6); border.width: 2
                    Rectangle { x: 0; y: parent.height / 2; width: parent.width; height: 1; color: Theme.plateLine }
                    Rectangle { x: parent.width / 2; y: 0; width: 1; height: parent.height; color: Theme.plateLine }
                }
            }

            // Each foot's panel: its plate in plate units (posX ±548, posY ±1057), the left mirrored
            // so that both feet's posX count outwards.
            component PlateSpace: Item {
                property int side: 1
                width: 1096; height: 2114
                x: feetArea.width / 2 + side * feetArea.spacing / 2 - width / 2
                y: (feetArea.height - height) / 2
                transform: Scale {
                    origin.x: 548; origin.y: 1057
                    xScale: side * feetArea.plateWidth / 1096
                    yScale: feetArea.plateLength / 2114
                }
            }
            component AxisEnd: ScreenElement {
                property color tint
                width: 98; height: 98
                Rectangle { anchors.fill: parent; radius: width / 2; color: "transparent"; border.color: parent.tint; border.width: 20; opacity: 0.7 }
            }
            PlateSpace {
                id: zuoSpace
                side: -1
                CellGrid { objectName: "zuojiao"; anchors.fill: parent; color: "#00000000" }
                ScreenElement { objectName: "tempZuo"; width: 0; height: 0; anchoredX: 0; anchoredY: 0 }
                AxisEnd { objectName: "tempZuoMinPoint"; tint: Theme.left; anchoredX: 0; anchoredY: 0 }
                AxisEnd { objectName: "tempZuoMaxPoint"; tint: Theme.left; anchoredX: 0; anchoredY: 0 }
                Marker { objectName: "zuoPoint"; tint: Theme.left; unit: 7; size: 30; anchoredX: 0; anchoredY: 0; z: 3 }
            }
            PlateSpace {
                id: youSpace
                side: 1
                CellGrid { objectName: "youjiao"; anchors.fill: parent; color: "#00000000" }
                ScreenElement { objectName: "tempYou"; width: 0; height: 0; anchoredX: 0; anchoredY: 0 }
                AxisEnd { objectName: "tempYouMinPoint"; tint: Theme.right; anchoredX: 0; anchoredY: 0 }
                AxisEnd { objectName: "tempYouMaxPoint"; tint: Theme.right; anchoredX: 0; anchoredY: 0 }
                Marker { objectName: "youPoint"; tint: Theme.right; unit: 7; size: 30; anchoredX: 0; anchoredY: 0; z: 3 }
            }
            // The trails and the line between the markers, over the plates.
            LineLayer {
                id: trailLayer
                objectName: "reviewLineLayer"
                anchors.fill: parent
                z: 1
            }
            // The combined centre lives in world units; its helper rests half-way between the plates.
            Item {
                anchors.fill: parent
                z: 2
                ScreenElement { objectName: "tempHe"; width: 0; height: 0; anchoredX: 0; anchoredY: 0 }
                Marker { objectName: "zhongxinPoint"; tint: Theme.combined; size: 28; anchoredX: 0; anchoredY: 0 }
            }
        }
    }

    // ---------------------------------------------------------------- figures of the sample
    Card {
        id: figuresCard
        x: 1392; y: 80; width: 504; height: 480
        title: "At this sample"

        Grid {
            columns: 3
            columnSpacing: 14; rowSpacing: 10
            Figure { objectName: "zuoData1Text"; caption: "left load"; width: 150; tint: Theme.left }
            Figure { objectName: "youData1Text"; caption: "right load"; width: 150; tint: Theme.right }
            Figure { objectName: "heData1Text"; caption: "both"; width: 150 }
            Figure { objectName: "zuoData2Text"; caption: "% of first sample"; unit: "%"; width: 150; pixelSize: 24; tint: Theme.left }
            Figure { objectName: "youData2Text"; caption: "% of first sample"; unit: "%"; width: 150; pixelSize: 24; tint: Theme.right }
            Figure { objectName: "heData2Text"; caption: "% of first sample"; unit: "%"; width: 150; pixelSize: 24 }
        }
        Column {
            y: 150; width: parent.width
            spacing: 4
            Row {
                spacing: 12
                Figure { objectName: "zuojiaoSliderText"; caption: "left share"; width: 110; pixelSize: 24; tint: Theme.left }
                ValueSlider { objectName: "zuojiaoSlider"; from: 0; to: 1; width: 330; height: 24; showValue: false; tint: Theme.left; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                spacing: 12
                Figure { objectName: "youjiaoSliderText"; caption: "right share"; width: 110; pixelSize: 24; tint: Theme.right }
                ValueSlider { objectName: "youjiaoSlider"; from: 0; to: 1; width: 330; height: 24; showValue: false; tint: Theme.right; anchors.verticalCenter: parent.verticalCenter }
            }
        }
        Grid {
            y: 290
            columns: 2
            columnSpacing: 24; rowSpacing: 10
            Figure { objectName: "zuokaifangText"; caption: "left foot opening"; width: 210; pixelSize: 24; tint: Theme.left }
            Figure { objectName: "youkaifangText"; caption: "right foot opening"; width: 210; pixelSize: 24; tint: Theme.right }
            Figure { objectName: "yalixianText"; caption: "pressure line"; width: 210; pixelSize: 24 }
            Figure { objectName: "zhanweikuanText"; caption: "stance width"; width: 210; pixelSize: 24 }
        }
    }

    // ---------------------------------------------------------------- chart
    Card {
        id: chartCard
        x: 24; y: 576; width: 1360; height: 392
        title: "Load"
        subtitle: page.measures.loaded
                  ? "total units · %1 s – %2 s shown".arg(page.measures.spanFromSeconds.toFixed(2))
                                                     .arg(page.measures.spanToSeconds.toFixed(2))
                  : "total units over the sample number"

        // The zoom's reset, and the loads at the present sample beside their series' colours.
        header: Row {
            spacing: 26
            height: 56
            StationButton {
                objectName: "zoomResetButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 210; height: 44
                text: "Whole recording"
                primary: false
                interactable: page.hasRecording && (page.review.zoomStart > 0 || page.review.zoomEnd < 100)
                onClicked: page.review.resetZoom()
            }
            TipText { objectName: "zuoToolTipText"; label: "left"; tint: Theme.left }
            TipText { objectName: "youToolTipText"; label: "right"; tint: Theme.right }
            TipText { objectName: "heToolTipText"; label: "both"; tint: Theme.combined }
        }
        component TipText: TextElement {
            id: tip
            property string label
            property color tint
            width: 190; height: 56
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Rectangle { width: 22; height: 6; radius: 3; color: tip.tint; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: tip.label + "  " + (tip.text.length > 0 ? tip.text : "–")
                    color: Theme.text
                    font.family: Theme.font; font.pixelSize: Theme.body; font.bold: true
                }
            }
        }

        ChartView {
            id: chart
            objectName: "reviewChartView"
            anchors.fill: parent
            anchors.topMargin: -8
            anchors.bottomMargin: 44
            antialiasing: false
            backgroundColor: "transparent"
            plotAreaColor: Theme.inset
            legend.visible: false
            margins { left: 0; right: 8; top: 4; bottom: 0 }

            CategoryAxis {
                id: xAxis
                labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
                labelsColor: Theme.textDim
                gridLineColor: Theme.cardBorder
                color: Theme.cardBorder
                labelsFont.pixelSize: 14
                min: 0; max: 1
            }
            ValueAxis {
                id: yAxis
                labelsColor: Theme.textDim
                gridLineColor: Theme.cardBorder
                color: Theme.cardBorder
                labelFormat: "%.0f"
                labelsFont.pixelSize: 14
                min: 0; max: 1
            }
            LineSeries { id: zuoSeries; name: "左脚"; axisX: xAxis; axisY: yAxis; color: Theme.left; width: 2 }
            LineSeries { id: youSeries; name: "右脚"; axisX: xAxis; axisY: yAxis; color: Theme.right; width: 2 }
            LineSeries { id: heSeries; name: "双脚"; axisX: xAxis; axisY: yAxis; color: Theme.combined; width: 2 }
        }
        // The tooltip line over the plot area: 1570 × 350 units across the whole recording, the
        // line at the present sample, a marker per load on it. Zoomed, the units of the visible
        // range are stretched across the plot.
        Item {
            id: tooltipArea
            x: chart.x + chart.plotArea.x; y: chart.y + chart.plotArea.y
            width: chart.plotArea.width; height: chart.plotArea.height
            clip: true
            readonly property real lastIndex: Math.max(1, chartAdapter.dataCount - 1)
            readonly property real shownSamples: Math.max(1e-3, chartAdapter.visibleTo - chartAdapter.visibleFrom)
            readonly property real sx: chartAdapter.dataCount > 1 ? width / 1570 * lastIndex / shownSamples : width / 1570
            readonly property real sy: height / 350
            Item {
                width: 1570; height: 350
                transform: [
                    Scale { xScale: tooltipArea.sx; yScale: tooltipArea.sy },
                    Translate { x: chartAdapter.dataCount > 1 ? -chartAdapter.visibleFrom * 1570 / tooltipArea.lastIndex * tooltipArea.sx : 0 }
                ]
                component TipMarker: ScreenElement {
                    property color tint
                    anchorX: 0.5; anchorY: 0
                    anchoredX: 0; anchoredY: 0
                    width: 14 / Math.max(tooltipArea.sx, 1e-3); height: 14 / Math.max(tooltipArea.sy, 1e-3)
                    Rectangle { anchors.fill: parent; radius: width / 2; color: parent.tint; border.color: "white"; border.width: 1 }
                }
                ScreenElement {
                    objectName: "ToolTipLine"
                    visible: page.review !== null && page.review !== undefined && page.review.hasRecording
                    anchorX: 0; anchorY: 0; pivotX: 0.5; pivotY: 0
                    anchoredX: 0; anchoredY: 0
                    width: 2 / Math.max(tooltipArea.sx, 1e-3); height: 350
                    Rectangle { anchors.fill: parent; color: "#C0FFFFFF" }
                    TipMarker { objectName: "ToolTipZuoPoint"; tint: Theme.left }
                    TipMarker { objectName: "ToolTipYouPoint"; tint: Theme.right }
                    TipMarker { objectName: "ToolTipHePoint"; tint: Theme.combined }
                }
            }
            // The mouse wheel zooms about the pointer: a notch in narrows the window by a fifth.
            MouseArea {
                objectName: "chartWheelArea"
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                enabled: page.hasRecording
                onWheel: (wheel) => {
                    if (wheel.angleDelta.y !== 0)
                        page.review.zoomAbout(wheel.x / width, Math.pow(0.8, wheel.angleDelta.y / 120))
                }
            }
        }
        // The zoom window under the plot and as wide as it, in percent of the recording; the
        // balance measures measure what it shows.
        Item {
            anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
            height: 36
            RangeSlider {
                id: zoomSlider
                objectName: "zoomSlider"
                x: chart.x + chart.plotArea.x - leftPadding
                width: chart.plotArea.width + leftPadding + rightPadding
                padding: 0; leftPadding: 11; rightPadding: 11
                anchors.verticalCenter: parent.verticalCenter
                height: 36
                from: 0; to: 100
                enabled: page.hasRecording
                // Both ends at once: one after the other, the first could be held back by the
                // second's old value.
                function show() { if (page.review) setValues(page.review.zoomStart, page.review.zoomEnd) }
                Connections { target: page.review; function onZoomChanged() { zoomSlider.show() } }
                Component.onCompleted: show()
                first.onMoved: page.review.setZoom(first.value, second.value)
                second.onMoved: page.review.setZoom(first.value, second.value)
                background: Rectangle {
                    x: zoomSlider.leftPadding; y: (zoomSlider.height - height) / 2
                    width: zoomSlider.availableWidth; height: 10; radius: 5
                    color: Theme.inset
                    border.color: Theme.cardBorder; border.width: 1
                    Rectangle {
                        x: zoomSlider.first.visualPosition * parent.width
                        width: (zoomSlider.second.visualPosition - zoomSlider.first.visualPosition) * parent.width
                        height: parent.height; radius: 5
                        color: Theme.accent
                        opacity: zoomSlider.enabled ? 1 : 0.4
                    }
                }
                component ZoomHandle: Rectangle {
                    width: 22; height: 22; radius: 11
                    color: Theme.text
                    border.color: Theme.accent; border.width: 4
                }
                first.handle: ZoomHandle {
                    x: zoomSlider.leftPadding + zoomSlider.first.visualPosition * zoomSlider.availableWidth - width / 2
                    y: (zoomSlider.height - height) / 2
                }
                second.handle: ZoomHandle {
                    x: zoomSlider.leftPadding + zoomSlider.second.visualPosition * zoomSlider.availableWidth - width / 2
                    y: (zoomSlider.height - height) / 2
                }
            }
        }
    }

    // ---------------------------------------------------------------- places for other panels
    Card {
        x: 1408; y: 576; width: 488; height: 240
        title: "3D view"
        Item {
            id: view3DPlace
            objectName: "view3DPlace"
            anchors.fill: parent
            FootView3D {
                id: footView
                anchors.fill: parent
                magnifyParent: page
            }
        }
    }
    // The balance measures of the chart's zoom window: its centre of pressure in short, and the
    // whole panel over the upper half of the page, where the chart stays in reach below it.
    Item {
        id: measuresPlace
        objectName: "measuresPlace"
        x: 1408; y: 832; width: 236; height: 136
        Rectangle { anchors.fill: parent; radius: Theme.radius; color: Theme.card; border.color: Theme.cardBorder; border.width: 2 }
        Column {
            anchors.centerIn: parent
            spacing: 6
            Text {
                objectName: "measuresSummary"
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: page.measures.loaded
                      ? "95% ellipse " + measuresPanel.number(page.measures.combined, "ellipseArea95Cm2", 2) + " cm²\n"
                        + "velocity " + measuresPanel.number(page.measures.combined, "meanVelocityCmPerS", 2) + " cm/s"
                      : "Measures"
                color: Theme.textDim
                font.family: Theme.font; font.pixelSize: 15; font.bold: true
            }
            StationButton {
                objectName: "measuresButton"
                width: 200; height: 44
                text: "Balance…"
                primary: false
                interactable: page.hasRecording
                onClicked: measuresOverlay.visible = true
            }
        }
    }
    // The animated-JPG control records the 3D view alone, without the buttons drawn over it: the
    // enlarged one while it is open (the small one is not drawn behind it).
    Item {
        id: jpgPlace
        objectName: "jpgPlace"
        x: 1660; y: 832; width: 236; height: 136
        Rectangle { anchors.fill: parent; radius: Theme.radius; color: Theme.card; border.color: Theme.cardBorder; border.width: 2 }
        Column {
            anchors.centerIn: parent
            spacing: 8
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Animated JPG"
                color: Theme.textDim
                font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
            }
            JpgCaptureControl {
                id: jpgControl
                anchors.horizontalCenter: parent.horizontalCenter
                target: footView.enlarged3D ? footView.enlargedView3D : footView.view3D
                videoListPanel: page.videoListPanel
                scale: Math.min(1, 210 / Math.max(1, width))
            }
        }
    }

    Rectangle {
        id: measuresOverlay
        objectName: "measuresOverlay"
        anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
        height: chartCard.y - 8
        visible: false
        color: "#E00D141C"
        z: 10
        MouseArea { anchors.fill: parent }  // the page below takes no clicks meanwhile
        MeasuresPanel {
            id: measuresPanel
            objectName: "reviewMeasures"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4; height: parent.height - 8
        }
        StationButton {
            id: measuresClose
            objectName: "measuresCloseButton"
            anchors.top: measuresPanel.top
            anchors.left: measuresPanel.right; anchors.leftMargin: 16
            width: 160
            text: "Close"
            primary: false
            onClicked: measuresOverlay.visible = false
        }
        ReportControl {
            id: reportControl
            anchors.top: measuresClose.bottom; anchors.topMargin: 16
            anchors.left: measuresPanel.right; anchors.leftMargin: 16
            measures: measuresPanel.measures
        }
        StationButton {
            objectName: "compareButton"
            anchors.top: reportControl.bottom; anchors.topMargin: 16
            anchors.left: reportControl.left
            width: 160
            text: "Compare…"
            primary: false
            onClicked: compareView.open()
        }
    }
    // Recordings compared, over the whole page.
    CompareView { id: compareView; objectName: "compareView"; z: 11 }
    // A newly opened recording starts without the measures over it.
    readonly property string openName: review ? review.recordingName : ""
    onOpenNameChanged: measuresOverlay.visible = false
}
