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
    property TrialKeeper trials: null  // the catalogue of trials: the report's and the comparison's subjects and conditions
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
    readonly property string loadUnit: hasRecording ? review.loadUnit : "total units"  // "kg" when recorded calibrated
    onReviewChanged: zoomSlider.show()

    // Qt Quick's software renderer draws the video as an image (it has no video node).
    readonly property bool softwareRendering: GraphicsInfo.api === GraphicsInfo.Software
    VideoPlayerAdapter {
        id: player
        objectName: "reviewPlayer"
        videoOutput: page.softwareRendering ? videoPicture.videoSink : videoOutput
        stillSink: stillPicture.videoSink
    }
    LineChartAdapter {
        id: chartAdapter
        objectName: "reviewChart"
        chartView: chart
        series: [zuoSeries, youSeries, heSeries]
        xAxis: xAxis
        yAxis: yAxis
    }

    // The widgets the review writes, each under the name of its field.
    readonly property ReviewWidgets widgets: ReviewWidgets {
        timer: timer; videoSeekSlider: videoSeekSlider
        zuokaifangText: zuokaifangText; youkaifangText: youkaifangText
        zuoData1Text: zuoData1Text; youData1Text: youData1Text; heData1Text: heData1Text
        zuoData2Text: zuoData2Text; youData2Text: youData2Text; heData2Text: heData2Text
        zuojiaoSlider: zuojiaoSlider; youjiaoSlider: youjiaoSlider
        zuojiaoSliderText: zuojiaoSliderText; youjiaoSliderText: youjiaoSliderText
        zuoToolTipText: zuoToolTipText; youToolTipText: youToolTipText; heToolTipText: heToolTipText
        yalixianText: yalixianText; zhanweikuanText: zhanweikuanText
        tempZuo: tempZuo; tempYou: tempYou; tempHe: tempHe
        tempZuoMinPoint: tempZuoMinPoint; tempZuoMaxPoint: tempZuoMaxPoint
        tempYouMinPoint: tempYouMinPoint; tempYouMaxPoint: tempYouMaxPoint
        zuoPoint: zuoPoint; youPoint: youPoint; zhongxinPoint: zhongxinPoint
        toolTipLine: toolTipLine; toolTipZuoPoint: toolTipZuoPoint; toolTipYouPoint: toolTipYouPoint; toolTipHePoint: toolTipHePoint
        zuojiao: zuojiao; youjiao: youjiao
    }
    // The review's play mode, the one state the buttons and the indicator show.
    readonly property bool playing: review !== null && review !== undefined && review.isPlayVideo

    // The keyboard: space plays and pauses, the arrow keys step one sample, Home and End go to the
    // first and the last.
    Shortcut { sequence: "Space"; enabled: page.visible && page.review !== null; onActivated: page.review.togglePlay() }
    Shortcut { sequence: "Left"; enabled: page.visible && page.review !== null; onActivated: page.review.onPrevFrame() }
    Shortcut { sequence: "Right"; enabled: page.visible && page.review !== null; onActivated: page.review.onNextFrame() }
    Shortcut { sequence: "Home"; enabled: page.visible && page.hasRecording; onActivated: page.review.goToFirstSample() }
    Shortcut { sequence: "End"; enabled: page.visible && page.hasRecording; onActivated: page.review.goToLastSample() }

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
    // Who stood how, and the calibration the recording was made with.
    Text {
        objectName: "recordingDetails"
        x: 290; y: 50
        width: measuresPlace.x - x - 16
        elide: Text.ElideRight
        text: page.hasRecording ? page.measures.detailsText : ""
        color: Theme.text
        font.family: Theme.font; font.pixelSize: Theme.small
    }
    // ---------------------------------------------------------------- video
    Card {
        id: videoCard
        x: 24; y: 80; width: 760; height: 480
        title: "Video"
        subtitle: player.state === VideoPlayerAdapter.State.Loading ? "opening…" : ""

        Rectangle {
            id: videoFrame
            width: parent.width; height: 262
            color: "#000000"
            radius: 6
            VideoOutput {
                id: videoOutput
                objectName: "reviewVideoOutput"
                anchors.fill: parent
                visible: !page.softwareRendering
                fillMode: VideoOutput.PreserveAspectFit
            }
            VideoPicture {
                id: videoPicture
                objectName: "reviewVideoPicture"
                anchors.fill: parent
                visible: page.softwareRendering
            }
            // Paused after a seek: the picture at the sample, from the station's own reader.
            VideoPicture {
                id: stillPicture
                objectName: "reviewStillPicture"
                anchors.fill: parent
                visible: player.showsStill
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
                visible: !page.playing
                Rectangle {
                    anchors.centerIn: parent
                    width: 96; height: 96; radius: 48
                    color: "#80000000"
                    border.color: "#C0FFFFFF"; border.width: 3
                    visible: player.state === VideoPlayerAdapter.State.Ready
                    Text { anchors.centerIn: parent; anchors.horizontalCenterOffset: 4; text: "▶"; color: "white"; font.pixelSize: 44 }
                }
            }
            Rectangle {
                id: zanting
                objectName: "zanting"
                x: 12; y: 12; width: 120; height: 34; radius: 17
                color: "#B0000000"
                visible: page.playing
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
                    visible: !page.playing
                    text: "▶  Play"
                    onClicked: page.review.onPlayButton()
                }
                StationButton {
                    id: pauseBtn
                    objectName: "PauseBtn"
                    anchors.fill: parent
                    visible: page.playing
                    text: "❚❚  Pause"
                    onClicked: page.review.onPauseButton()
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
                CellGrid { id: zuojiao; objectName: "zuojiao"; anchors.fill: parent; color: "#00000000" }
                ScreenElement { id: tempZuo; objectName: "tempZuo"; width: 0; height: 0; anchoredX: 0; anchoredY: 0 }
                AxisEnd { id: tempZuoMinPoint; objectName: "tempZuoMinPoint"; tint: Theme.left; anchoredX: 0; anchoredY: 0 }
                AxisEnd { id: tempZuoMaxPoint; objectName: "tempZuoMaxPoint"; tint: Theme.left; anchoredX: 0; anchoredY: 0 }
                Marker { id: zuoPoint; objectName: "zuoPoint"; tint: Theme.left; unit: 7; size: 30; anchoredX: 0; anchoredY: 0; z: 3 }
            }
            PlateSpace {
                id: youSpace
                side: 1
                CellGrid { id: youjiao; objectName: "youjiao"; anchors.fill: parent; color: "#00000000" }
                ScreenElement { id: tempYou; objectName: "tempYou"; width: 0; height: 0; anchoredX: 0; anchoredY: 0 }
                AxisEnd { id: tempYouMinPoint; objectName: "tempYouMinPoint"; tint: Theme.right; anchoredX: 0; anchoredY: 0 }
                AxisEnd { id: tempYouMaxPoint; objectName: "tempYouMaxPoint"; tint: Theme.right; anchoredX: 0; anchoredY: 0 }
                Marker { id: youPoint; objectName: "youPoint"; tint: Theme.right; unit: 7; size: 30; anchoredX: 0; anchoredY: 0; z: 3 }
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
                ScreenElement { id: tempHe; objectName: "tempHe"; width: 0; height: 0; anchoredX: 0; anchoredY: 0 }
                Marker { id: zhongxinPoint; objectName: "zhongxinPoint"; tint: Theme.combined; size: 28; anchoredX: 0; anchoredY: 0 }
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
            Figure { id: zuoData1Text; objectName: "zuoData1Text"; unitWords: page.loadUnit; caption: "left load"; width: 150; tint: Theme.left }
            Figure { id: youData1Text; objectName: "youData1Text"; unitWords: page.loadUnit; caption: "right load"; width: 150; tint: Theme.right }
            Figure { id: heData1Text; objectName: "heData1Text"; unitWords: page.loadUnit; caption: "both"; width: 150 }
            Figure { id: zuoData2Text; objectName: "zuoData2Text"; caption: "% of sample 0"; unit: "%"; width: 150; pixelSize: 24; tint: Theme.left }
            Figure { id: youData2Text; objectName: "youData2Text"; caption: "% of sample 0"; unit: "%"; width: 150; pixelSize: 24; tint: Theme.right }
            Figure { id: heData2Text; objectName: "heData2Text"; caption: "% of sample 0"; unit: "%"; width: 150; pixelSize: 24 }
        }
        Column {
            y: 150; width: parent.width
            spacing: 4
            Row {
                spacing: 12
                Figure { id: zuojiaoSliderText; objectName: "zuojiaoSliderText"; caption: "left share"; width: 110; pixelSize: 24; tint: Theme.left }
                ValueSlider { id: zuojiaoSlider; objectName: "zuojiaoSlider"; from: 0; to: 1; width: 330; height: 24; showValue: false; tint: Theme.left; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                spacing: 12
                Figure { id: youjiaoSliderText; objectName: "youjiaoSliderText"; caption: "right share"; width: 110; pixelSize: 24; tint: Theme.right }
                ValueSlider { id: youjiaoSlider; objectName: "youjiaoSlider"; from: 0; to: 1; width: 330; height: 24; showValue: false; tint: Theme.right; anchors.verticalCenter: parent.verticalCenter }
            }
        }
        Grid {
            y: 290
            columns: 2
            columnSpacing: 24; rowSpacing: 10
            Figure { id: zuokaifangText; objectName: "zuokaifangText"; caption: "left foot opening"; width: 210; pixelSize: 24; tint: Theme.left }
            Figure { id: youkaifangText; objectName: "youkaifangText"; caption: "right foot opening"; width: 210; pixelSize: 24; tint: Theme.right }
            Figure { id: yalixianText; objectName: "yalixianText"; caption: "pressure line"; width: 210; pixelSize: 24 }
            Figure { id: zhanweikuanText; objectName: "zhanweikuanText"; caption: "stance width"; width: 210; pixelSize: 24 }
        }
    }

    // ---------------------------------------------------------------- chart
    Card {
        id: chartCard
        x: 24; y: 576; width: 1360; height: 392
        title: "Load"
        subtitle: page.measures.loaded
                  ? page.loadUnit + " · %1 s – %2 s shown".arg(page.measures.spanFromSeconds.toFixed(2))
                                                     .arg(page.measures.spanToSeconds.toFixed(2))
                  : page.loadUnit + " over the sample number"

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
            TipText { id: zuoToolTipText; objectName: "zuoToolTipText"; label: "left"; tint: Theme.left }
            TipText { id: youToolTipText; objectName: "youToolTipText"; label: "right"; tint: Theme.right }
            TipText { id: heToolTipText; objectName: "heToolTipText"; label: "both"; tint: Theme.combined }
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
            margins { left: 12; right: 8; top: 4; bottom: 0 }

            CategoryAxis {
                id: xAxis
                labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
                titleText: "sample"
                titleBrush: Theme.textDim
                titleFont.pixelSize: Theme.small
                labelsColor: Theme.textDim
                gridLineColor: Theme.cardBorder
                color: Theme.cardBorder
                labelsFont.pixelSize: Theme.small
                min: 0; max: 1
            }
            ValueAxis {
                id: yAxis
                labelsColor: Theme.textDim
                gridLineColor: Theme.cardBorder
                color: Theme.cardBorder
                labelFormat: "%.0f"
                lineVisible: false  // its tick marks would run through the labels
                labelsFont.pixelSize: Theme.small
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
                    id: toolTipLine; objectName: "ToolTipLine"
                    visible: page.review !== null && page.review !== undefined && page.review.hasRecording
                    anchorX: 0; anchorY: 0; pivotX: 0.5; pivotY: 0
                    anchoredX: 0; anchoredY: 0
                    width: 2 / Math.max(tooltipArea.sx, 1e-3); height: 350
                    Rectangle { anchors.fill: parent; color: "#C0FFFFFF" }
                    TipMarker { id: toolTipZuoPoint; objectName: "ToolTipZuoPoint"; tint: Theme.left }
                    TipMarker { id: toolTipYouPoint; objectName: "ToolTipYouPoint"; tint: Theme.right }
                    TipMarker { id: toolTipHePoint; objectName: "ToolTipHePoint"; tint: Theme.combined }
                }
            }
            // The mouse wheel zooms about the pointer: a notch in narrows the window by a fifth; a
            // click goes to the sample under the pointer.
            MouseArea {
                objectName: "chartWheelArea"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                enabled: page.hasRecording
                onClicked: (mouse) => page.review.goToSample(Math.round(chartAdapter.visibleFrom
                                                            + mouse.x / width * (chartAdapter.visibleTo - chartAdapter.visibleFrom)))
                onWheel: (wheel) => {
                    if (wheel.angleDelta.y !== 0)
                        page.review.zoomAbout(wheel.x / width, Math.pow(0.8, wheel.angleDelta.y / 120))
                }
            }
        }
        // The value axis's unit, level with its top label (a turned title is not legible small).
        Text {
            objectName: "loadAxisUnit"
            x: chart.x + chart.plotArea.x + 10; y: chart.y + chart.plotArea.y + 4
            text: "load, " + page.loadUnit
            color: Theme.textDim
            font.family: Theme.font; font.pixelSize: Theme.small
        }
        // A refused calibration side file, or one that differs from the catalogue's trial: on a
        // card of its own, clear of the lines under it.
        Rectangle {
            x: chart.x + chart.plotArea.x + 6; y: chart.y + chart.plotArea.y + 24
            width: chart.plotArea.width - 12; height: calibrationNote.implicitHeight + 8
            visible: calibrationNote.text.length > 0
            radius: 4
            color: Theme.card
            border.color: Theme.warn; border.width: 1
            Text {
                id: calibrationNote
                objectName: "calibrationNoteText"
                x: 6; y: 4; width: parent.width - 12
                text: page.hasRecording && page.review ? page.review.calibrationNote : ""
                color: Theme.warn
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: Theme.font; font.pixelSize: Theme.small
            }
        }
        // The data file's fate in the data's place: how far its reading has come (once it takes
        // longer than a blink), or why it cannot be read.
        Text {
            objectName: "loadProgressText"
            anchors.centerIn: chart
            visible: text.length > 0
            text: page.review ? page.review.loadProgress : ""
            color: Theme.warn
            font.family: Theme.font; font.pixelSize: Theme.body
        }
        Rectangle {
            // Why the chart is empty: the recording is being recorded, or its data cannot be read.
            readonly property var notice: page.videoListPanel && page.review
                ? page.videoListPanel.reviewNotice(page.openName, page.review.loadError, page.videoListPanel.runningRecording)
                : ({ text: "", recording: false })
            anchors.centerIn: chart
            width: chart.width - 120; height: loadErrorText.implicitHeight + 32
            radius: Theme.radius
            visible: loadErrorText.text.length > 0
            color: Theme.card
            border.color: notice.recording ? Theme.warn : Theme.bad; border.width: 2
            Text {
                id: loadErrorText
                objectName: "loadErrorText"
                anchors.centerIn: parent
                width: parent.width - 40
                visible: text.length > 0
                text: parent.notice.text
                color: parent.notice.recording ? Theme.warn : Theme.bad
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                maximumLineCount: 4
                font.family: Theme.font; font.pixelSize: Theme.body; font.bold: true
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
    // The 3D view takes the column beside the chart: its buttons share the card's title row, its
    // legend and the animated-JPG control the strip below the scene.
    Card {
        id: view3DCard
        x: 1408; y: 576; width: 488; height: 392
        title: "3D view"
        Item {
            id: view3DPlace
            objectName: "view3DPlace"
            anchors.fill: parent
            anchors.topMargin: -60
            anchors.bottomMargin: 66
            FootView3D {
                id: footView
                anchors.fill: parent
                magnifyParent: page
            }
        }
        // The animated-JPG control records the 3D view alone, without the buttons drawn over it:
        // the enlarged one while it is open (the small one is not drawn behind it).
        Item {
            id: jpgPlace
            objectName: "jpgPlace"
            anchors.right: parent.right; anchors.rightMargin: 16
            anchors.bottom: parent.bottom; anchors.bottomMargin: 10
            width: jpgControl.width; height: jpgControl.height
            JpgCaptureControl {
                id: jpgControl
                target: footView.enlarged3D ? footView.enlargedView3D : footView.view3D
                // Nothing to record where the 3D view is not drawn.
                visible: !page.softwareRendering
                videoListPanel: page.videoListPanel
            }
        }
        // What became of the last capture, over the scene's foot.
        Rectangle {
            anchors.left: view3DPlace.left; anchors.right: view3DPlace.right; anchors.bottom: view3DPlace.bottom
            anchors.margins: 8
            height: jpgMessage.implicitHeight + 12
            radius: 6
            visible: jpgMessage.text.length > 0
            color: "#E0101820"
            Text {
                id: jpgMessage
                objectName: "jpgMessage"
                anchors.centerIn: parent
                width: parent.width - 16
                text: jpgControl.message
                color: jpgControl.failed ? Theme.bad : Theme.textDim
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
            }
        }
    }
    // The balance measures of the chart's zoom window: its centre of pressure in short beside the
    // button that opens the whole panel over the upper half of the page, where the chart stays in
    // reach below it.
    Item {
        id: measuresPlace
        objectName: "measuresPlace"
        x: 1408; y: 4; width: 488; height: 68
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "measuresSummary"
                    anchors.right: parent.right
                    horizontalAlignment: Text.AlignRight
                    text: page.measures.loaded ? page.measures.summaryText : ""
                    color: Theme.textDim
                    font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
                }
                // What the measures leave out (a plate silent or damaged).
                Text {
                    objectName: "leftOutSummary"
                    anchors.right: parent.right
                    visible: text.length > 0
                    text: page.measures.loaded ? page.measures.leftOutShort : ""
                    color: Theme.warn
                    font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
                }
            }
            StationButton {
                objectName: "measuresButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 180; height: 56
                text: "Balance…"
                primary: false
                interactable: page.hasRecording
                onClicked: measuresOverlay.visible = true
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
            trials: page.trials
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
    CompareView { id: compareView; objectName: "compareView"; z: 11; trials: page.trials }
    // A newly opened recording starts without the measures over it.
    readonly property string openName: review ? review.recordingName : ""
    onOpenNameChanged: measuresOverlay.visible = false
}
