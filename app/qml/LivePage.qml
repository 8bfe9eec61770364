import QtQuick
import QtMultimedia
import Footstation

// The live screen: both feet with their centres of pressure and the combined centre, the load
// split, the zero button; the pressure image; the places of the camera picture, the recording
// controls and the recordings list; and the links' status.
Item {
    id: page
    // What the scene links to the station's components.
    property var liveCapture
    property var leftPlateLink
    property var rightPlateLink
    property var links: []
    property var leftMatLink
    property var rightMatLink
    property var matGradient
    property var trials

    readonly property alias zuojiaoTexture: leftFoot.image
    readonly property alias youjiaoTexture: rightFoot.image
    readonly property alias zuoPoint: leftFoot.marker
    readonly property alias youPoint: rightFoot.marker
    readonly property alias zhongxinPoint: combinedMarker
    readonly property alias zeroButton: zeroButton
    readonly property list<SliderElement> sliders: [sliderZuoX, sliderZuoY, sliderYouX, sliderYouY, sliderZhongxinX, leftShare.slider, rightShare.slider]
    readonly property list<TextElement> texts: [leftShare.text, rightShare.text]
    readonly property alias feetArea: feetArea
    readonly property alias lineLayer: lineLayer
    readonly property alias leftMatGrid: leftMat.grid
    readonly property alias rightMatGrid: rightMat.grid
    readonly property alias matRatio: matRatio
    readonly property alias videoCapture: videoCapture
    // Qt Quick's software renderer draws the camera picture as an image (it has no video node).
    readonly property bool softwareRendering: GraphicsInfo.api === GraphicsInfo.Software

    // The saved texts name a recording only until it is deleted.
    readonly property bool lastVideoListed: !(recordings.list.deletedCount > 0 && recordings.list.wasDeleted(videoCapture.lastVideoPath.replace(/^.*[\\/]/, "")))
    readonly property bool lastDataListed: !(page.liveCapture && recordings.list.deletedCount > 0 && recordings.list.wasDeleted(page.liveCapture.captureBaseName))
    // A dialog over the window (the scene's calibration and trial dialogs): the page's keys wait.
    property bool dialogOpen: false
    // One key records and stops (shown on the buttons); not while a dialog asks for an answer.
    Shortcut {
        sequence: "F5"
        enabled: page.visible && !page.dialogOpen && !deleteDialog.visible && !allDeleteDialog.visible && !zeroDialog.visible && !recordQuestionDialog.visible
        onActivated: videoCapture.canStop ? videoCapture.stopRecording() : videoCapture.recordByOperator()
    }

    // ---------------------------------------------------------------- the feet
    Card {
        id: feetCard
        objectName: "feetCard"
        x: 24; y: 16; width: 980; height: 904
        title: "Centre of pressure"
        // A plate that sends nothing cannot tell whether someone stands on it.
        subtitle: !leftFoot.live || !rightFoot.live ? (leftFoot.live ? "no data from the right plate" : rightFoot.live ? "no data from the left plate" : "no data from the plates")
            : page.liveCapture && page.liveCapture.isZhanding ? "person standing" : "plates free"

        header: Row {
            spacing: 16
            // When the plates were last zeroed: every load shown counts from then.
            Text {
                objectName: "lastZeroText"
                anchors.verticalCenter: parent.verticalCenter
                text: page.liveCapture && page.liveCapture.zeroCount > 0 ? "zeroed at " + page.liveCapture.lastZeroTime : "not zeroed yet"
                color: Theme.textDim
                font.family: Theme.font; font.pixelSize: Theme.small
            }
            // Not offered while a recording runs: a zero mid-trial shifts every later sample.
            StationButton {
                id: zeroButton
                objectName: "zeroButton"
                text: "Zero plates"
                width: 220
                interactable: !(page.liveCapture && page.liveCapture.capturing) && !videoCapture.canStop
            }
        }

        Item {
            id: body
            anchors.fill: parent

            // Load split: the share of each foot in percent, as the station writes it.
            FootShare {
                id: leftShare
                x: feetArea.x + leftFoot.x + leftFoot.width / 2 - width / 2; y: 0
                live: leftFoot.live
                tint: Theme.left
                foot: "Left foot"
                loadText: page.trials ? page.trials.leftLoadText : ""
                textName: "textZuoBili"; sliderName: "sliderZuoBili"; loadName: "leftFootLoad"
            }
            FootShare {
                id: rightShare
                x: feetArea.x + rightFoot.x + rightFoot.width / 2 - width / 2; y: 0
                live: rightFoot.live
                tint: Theme.right
                foot: "Right foot"
                loadText: page.trials ? page.trials.rightLoadText : ""
                textName: "textYouBili"; sliderName: "sliderYouBili"; loadName: "rightFootLoad"
            }

            // The two plates, and the panel of the combined centre that spans both.
            Item {
                id: feetArea
                objectName: "feetArea"
                x: 129; y: 130; width: 690; height: 560

                FootPanel {
                    id: leftFoot
                    objectName: "leftFoot"
                    x: 0; height: parent.height
                    tint: Theme.left
                    // Silent for half a second: what it shows is old.
                    live: page.leftPlateLink ? !page.leftPlateLink.stale : false
                    status: !page.leftPlateLink ? "" : page.leftPlateLink.error.length > 0 ? "plate not connected" : page.leftPlateLink.warning.length > 0 ? page.leftPlateLink.warning : live ? "" : "no data from the plate"
                }
                FootPanel {
                    id: rightFoot
                    objectName: "rightFoot"
                    x: parent.width - width; height: parent.height
                    mirrored: true
                    tint: Theme.right
                    live: page.rightPlateLink ? !page.rightPlateLink.stale : false
                    status: !page.rightPlateLink ? "" : page.rightPlateLink.error.length > 0 ? "plate not connected" : page.rightPlateLink.warning.length > 0 ? page.rightPlateLink.warning : live ? "" : "no data from the plate"
                }
                // The line between the two foot markers: over the plates, under the combined centre.
                LineLayer {
                    id: lineLayer
                    objectName: "lineLayer"
                    anchors.fill: parent
                    z: 1
                }
                Marker {
                    id: combinedMarker
                    objectName: "combinedMarker"
                    size: 38
                    tint: Theme.combined
                    live: leftFoot.live && rightFoot.live  // the combined centre needs both plates
                    anchoredX: 0
                    anchoredY: 0
                    z: 2
                }
            }

            // Where each centre of pressure is, along each axis (plate units).
            ValueSlider {
                id: sliderZuoY
                objectName: "sliderZuoY"
                opacity: leftFoot.live ? 1 : 0.3
                vertical: true
                x: feetArea.x - 70; y: feetArea.y; height: feetArea.height
                from: -1057; to: 1057
                tint: Theme.left
            }
            // The forwards positions in cm on their plates (the sliders' own units are screen units).
            Text {
                objectName: "leftForwardsCm"
                anchors.horizontalCenter: sliderZuoY.horizontalCenter
                y: sliderZuoY.y - height - 6
                text: page.liveCapture ? page.liveCapture.zuojiaoCm.y.toFixed(1) + " cm" : ""
                color: Theme.left
                font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
            }
            Text {
                objectName: "rightForwardsCm"
                anchors.horizontalCenter: sliderYouY.horizontalCenter
                y: sliderYouY.y - height - 6
                text: page.liveCapture ? page.liveCapture.youjiaoCm.y.toFixed(1) + " cm" : ""
                color: Theme.right
                font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
            }
            ValueSlider {
                id: sliderYouY
                objectName: "sliderYouY"
                opacity: rightFoot.live ? 1 : 0.3
                vertical: true
                x: feetArea.x + feetArea.width + 22; y: feetArea.y; height: feetArea.height
                from: -1057; to: 1057
                tint: Theme.right
            }
            ValueSlider {
                id: sliderZuoX
                objectName: "sliderZuoX"
                opacity: leftFoot.live ? 1 : 0.3
                x: feetArea.x + leftFoot.x; y: feetArea.y + feetArea.height + 16; width: leftFoot.width
                from: -548; to: 548
                tint: Theme.left
                label: "left, sideways"
                unit: page.liveCapture ? " (" + (-page.liveCapture.zuojiaoCm.x).toFixed(1) + " cm)" : ""
            }
            ValueSlider {
                id: sliderYouX
                objectName: "sliderYouX"
                opacity: rightFoot.live ? 1 : 0.3
                x: feetArea.x + rightFoot.x; y: feetArea.y + feetArea.height + 16; width: rightFoot.width
                from: -548; to: 548
                tint: Theme.right
                label: "right, sideways"
                unit: page.liveCapture ? " (" + page.liveCapture.youjiaoCm.x.toFixed(1) + " cm)" : ""
            }
            ValueSlider {
                id: sliderZhongxinX
                objectName: "sliderZhongxinX"
                opacity: combinedMarker.live ? 1 : 0.3
                x: feetArea.x; y: feetArea.y + feetArea.height + 92; width: feetArea.width
                from: -345; to: 345
                tint: Theme.combined
                label: "combined centre, left ⟷ right (screen units)"
            }
        }
    }

    // ---------------------------------------------------------------- camera and recording
    Card {
        id: cameraCard
        x: 1028; y: 16; width: 868; height: 400
        title: "Camera"
        subtitle: "video of the person"

        // The live picture; the video capture shows its webcam texture here.
        Rectangle {
            id: cameraPlace
            objectName: "cameraPlace"
            x: 0; y: 0; width: 530; height: 298
            radius: 10
            color: "#000000"
            clip: true
            VideoOutput {
                id: cameraOutput
                objectName: "cameraOutput"
                anchors.fill: parent
                visible: !page.softwareRendering
                fillMode: VideoOutput.PreserveAspectFit
            }
            VideoPicture {
                id: cameraFrames
                objectName: "cameraFrames"
                anchors.fill: parent
                visible: page.softwareRendering
            }
            WebcamPicture {
                id: cameraPicture
                objectName: "cameraPicture"
                videoSink: page.softwareRendering ? cameraFrames.videoSink : cameraOutput.videoSink
            }
            Text {
                anchors.centerIn: parent
                visible: !cameraPicture.live
                text: videoCapture.captureState === MyCapture.Capture.NoWebcam ? "Waiting for the camera…" : ""
                color: Theme.textFaint
                font.family: Theme.font; font.pixelSize: Theme.small
            }
            // Which camera films, and a note when the test pattern stands in.
            Rectangle {
                x: 10; y: parent.height - height - 10
                width: cameraLabel.implicitWidth + 20; height: cameraLabel.implicitHeight + 8
                radius: height / 2
                color: "#B0000000"
                visible: cameraLabel.text.length > 0
                Text {
                    id: cameraLabel
                    objectName: "cameraLabel"
                    anchors.centerIn: parent
                    text: videoCapture.cameraNote.length > 0 ? videoCapture.cameraNote : videoCapture.cameraName
                    color: videoCapture.testPattern ? Theme.warn : Theme.text
                    font.family: Theme.font; font.pixelSize: Theme.small
                }
            }
            // What went wrong with the last recording, in full and wrapped, over the picture's top.
            Rectangle {
                id: errorBox
                objectName: "errorBox"
                x: 10; y: 10; width: parent.width - 20
                height: errorColumn.implicitHeight + 16
                radius: 8
                color: "#E0200A0A"
                border.color: Theme.bad; border.width: 2
                visible: !videoCapture.canStop && (videoError.text.length > 0 || dataError.text.length > 0)
                Column {
                    id: errorColumn
                    x: 10; y: 8; width: parent.width - 20
                    spacing: 4
                    Text {
                        id: videoError
                        objectName: "recordingVideoError"
                        width: parent.width
                        visible: text.length > 0
                        wrapMode: Text.Wrap
                        text: videoCapture.lastError.length > 0 ? "Video: " + videoCapture.lastError : ""
                        color: "#FFFFFF"
                        font.family: Theme.font; font.pixelSize: Theme.small
                    }
                    Text {
                        id: dataError
                        objectName: "recordingDataError"
                        width: parent.width
                        visible: text.length > 0
                        wrapMode: Text.Wrap
                        text: recorderStatus.reason.length > 0 ? "Data file: " + recorderStatus.reason : ""
                        color: "#FFFFFF"
                        font.family: Theme.font; font.pixelSize: Theme.small
                    }
                }
            }
            // The recording indicator.
            Rectangle {
                id: recordingIndicator
                objectName: "recordingIndicator"
                x: 10; y: 10
                visible: videoCapture.isJilu
                width: recLabel.implicitWidth + 44; height: 34
                radius: height / 2
                color: "#C0000000"
                Rectangle {
                    id: recDot
                    x: 10; anchors.verticalCenter: parent.verticalCenter
                    width: 16; height: 16; radius: 8
                    color: Theme.bad
                    SequentialAnimation on opacity {
                        running: recordingIndicator.visible
                        loops: Animation.Infinite
                        NumberAnimation { from: 1; to: 0.25; duration: 600 }
                        NumberAnimation { from: 0.25; to: 1; duration: 600 }
                    }
                }
                Text {
                    id: recLabel
                    x: 34; anchors.verticalCenter: parent.verticalCenter
                    text: videoCapture.captureState === MyCapture.Capture.Finishing ? "saving…" : "REC " + videoCapture.elapsed
                    color: "#FFFFFF"
                    font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
                }
            }
        }
        MyCapture {
            id: videoCapture
            objectName: "videoCapture"
            jishi: timerText
            rawImage: cameraPicture
            // listPanel is left unlinked: the live capture refreshes the list when it has saved the
            // recording's data file (after the video is complete), and the list fills itself at
            // start-up; one more refresh as the camera comes up would move a list being scrolled.
            camera: Installation.camera
            leftPlate: page.leftPlateLink
            rightPlate: page.rightPlateLink
            subjectId: page.trials ? page.trials.subjectId : ""
        }
        Item {
            id: recordingControls
            objectName: "recordingControls"
            x: 554; y: 0; width: parent.width - 554; height: parent.height
            Column {
                width: parent.width
                spacing: 6
                // Record while idle (it asks first while a plate is silent), Stop while a recording runs.
                StationButton {
                    id: recordButton
                    objectName: "recordButton"
                    text: "● Record  (F5)"
                    width: parent.width
                    visible: !videoCapture.canStop
                    interactable: videoCapture.canRecord
                    tint: Theme.bad
                    onClicked: videoCapture.recordByOperator()
                }
                StationButton {
                    id: stopButton
                    objectName: "stopButton"
                    text: "■ Stop  (F5)"
                    width: parent.width
                    visible: videoCapture.canStop
                    interactable: videoCapture.canStop
                    tint: Theme.accent
                    onClicked: videoCapture.stopRecording()
                }
                // A plate that is silent: Record asks first; during a recording, its samples are frozen.
                Text {
                    id: recordNote
                    objectName: "recordNote"
                    width: parent.width
                    visible: text.length > 0
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    readonly property bool recording: videoCapture.canStop || (page.liveCapture !== null && page.liveCapture !== undefined && page.liveCapture.capturing)
                    text: recording ? (videoCapture.platesNote.length > 0 ? videoCapture.platesNote + ": its samples keep the last values" : "")
                          : videoCapture.canRecord && videoCapture.platesNote.length > 0 ? videoCapture.platesNote + ": Record asks first"
                          : ""
                    color: recording ? Theme.bad : Theme.warn
                    font.family: Theme.font; font.pixelSize: Theme.small; font.bold: recording
                }
                // Record without a subject: said once, the next Record goes on.
                Text {
                    objectName: "subjectReminder"
                    width: parent.width
                    visible: text.length > 0
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    text: videoCapture.subjectReminder
                    color: Theme.warn
                    font.family: Theme.font; font.pixelSize: Theme.small; font.bold: true
                }
                Text {
                    id: elapsedText
                    objectName: "elapsedText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: videoCapture.elapsed
                    // Idle, its 00:00:00 gives way to a reason or a failed save.
                    visible: videoCapture.canStop || !(recordNote.visible || recorderStatus.failed)
                    color: videoCapture.isJilu ? Theme.text : Theme.textFaint
                    font.family: Theme.font; font.pixelSize: recordNote.visible ? 34 : 44; font.bold: true
                }
                ReadoutText {
                    id: timerText
                    objectName: "timerText"
                    width: parent.width
                    visible: videoCapture.canStop || !recorderStatus.failed
                    pixelSize: Theme.small
                    tint: Theme.textDim
                }
                // File names have no spaces: they break anywhere rather than run off the card.
                Text {
                    id: recordingStatus
                    objectName: "recordingStatus"
                    width: parent.width
                    visible: text.length > 0
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    text: videoCapture.lastError.length > 0 ? "Video not saved: see the picture"
                          : videoCapture.captureState === MyCapture.Capture.Finishing ? "Saving the video…"
                          : videoCapture.isJilu ? videoCapture.framesRecorded + " frames"
                          : videoCapture.lastVideoPath.length > 0 && page.lastVideoListed ? "Saved " + videoCapture.lastVideoPath.replace(/^.*[\\/]/, "")
                          : ""
                    color: videoCapture.lastError.length > 0 ? Theme.bad : Theme.textFaint
                    font.family: Theme.font; font.pixelSize: Theme.small
                }
                // Why the last recording stopped by itself (its files are saved as at any stop).
                Text {
                    objectName: "recordingNotice"
                    width: parent.width
                    visible: text.length > 0 && !videoCapture.isJilu
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    text: videoCapture.notice
                    color: Theme.warn
                    font.family: Theme.font; font.pixelSize: Theme.small
                }
                // The recorder's status and its Retry control, under the video's.
                RecorderStatus {
                    id: recorderStatus
                    objectName: "recorderStatus"
                    width: parent.width
                    liveCapture: page.liveCapture
                    listed: page.lastDataListed
                }
            }
        }
    }

    // ---------------------------------------------------------------- pressure image
    Card {
        id: pressureCard
        objectName: "pressureCard"
        x: 1028; y: 432; width: 372; height: 488
        title: "Pressure"
        subtitle: "two mats, 32 × 32"

        MatView {
            id: leftMat
            objectName: "leftMat"
            x: 0; y: 0; width: 164; height: 196
            name: "Left mat"
            link: page.leftMatLink
        }
        MatView {
            id: rightMat
            objectName: "rightMat"
            x: parent.width - width; y: 0; width: 164; height: 196
            name: "Right mat"
            link: page.rightMatLink
        }
        // The colours of the pressure image, low to high.
        Row {
            x: 0; y: 230
            spacing: 10
            Text { text: "low"; color: Theme.textDim; font.family: Theme.font; font.pixelSize: Theme.small; anchors.verticalCenter: parent.verticalCenter }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: 24
                    Rectangle {
                        required property int index
                        width: 10; height: 14
                        color: page.matGradient ? page.matGradient.at((index + 1) / 24) : "transparent"
                    }
                }
            }
            Text { text: "high"; color: Theme.textDim; font.family: Theme.font; font.pixelSize: Theme.small; anchors.verticalCenter: parent.verticalCenter }
        }
        // Which mat carries the larger contact area: the two images' opacity compared.
        ValueSlider {
            id: matRatio
            objectName: "matRatio"
            x: 0; y: 280; width: parent.width
            from: 0; to: 1
            fromMiddle: true
            decimals: 2
            tint: Theme.accent
            label: "contact, left mat ⟷ right mat"
        }
    }

    // ---------------------------------------------------------------- recordings
    // The review's component object and page, linked by the scene; `recordingOpened` tells it to
    // show the review page.
    property var reviewPanel
    property Item reviewPage
    signal recordingOpened(string name)
    readonly property alias recordings: recordings

    Card {
        id: recordingsCard
        x: 1420; y: 432; width: 476; height: 488
        title: "Recordings"
        subtitle: recordings.list.count > 0 ? recordings.list.count : ""
        RecordingsList {
            id: recordings
            objectName: "recordings"
            anchors.fill: parent
            liveCapture: page.liveCapture
            videoCapture: videoCapture
            reviewPanel: page.reviewPanel
            reviewPage: page.reviewPage
            trials: page.trials
            onOpened: (name) => page.recordingOpened(name)
        }
    }

    // ---------------------------------------------------------------- the links at a glance
    Rectangle {
        x: 24; y: 936; width: 1872; height: 48
        radius: 12
        color: Theme.card
        border.color: Theme.cardBorder; border.width: 2
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 20
            spacing: 40
            Repeater {
                model: page.links
                LinkStatus {
                    required property var modelData
                    link: modelData.link
                    name: modelData.name
                    compact: true
                }
            }
        }
    }
    // ---------------------------------------------------------------- recordings: confirmations
    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        anchors.fill: parent
        z: 10
        visible: recordings.deletePanel.shown
        question: "Delete this recording?"
        detail: recordings.deletePanel.deletePath + (recordings.deletePanel.deletePath === recordings.list.runningRecording
            ? "\nThis recording is in progress: it cannot be deleted until it is saved." : "\nIts video and data file are removed from the disk.")
        error: recordings.deletePanel.error
        onConfirmed: recordings.keepingPlace(() => recordings.deletePanel.confirm())
        onCancelled: recordings.deletePanel.cancel()
    }
    ConfirmDialog {
        id: allDeleteDialog
        objectName: "allDeleteDialog"
        anchors.fill: parent
        z: 10
        visible: recordings.allDeletePanel.shown
        question: recordings.allDeletePanel.question
        detail: recordings.allDeletePanel.detail
            + (recordings.list.runningRecording.length > 0 ? "\nThe recording in progress is left alone." : "")
        confirmText: "Delete all"
        error: recordings.allDeletePanel.error
        onConfirmed: recordings.allDeletePanel.confirm()
        onCancelled: recordings.allDeletePanel.cancel()
    }
    // ---------------------------------------------------------------- zero: confirmation
    ConfirmDialog {
        id: zeroDialog
        objectName: "zeroDialog"
        anchors.fill: parent
        z: 10
        visible: page.liveCapture ? page.liveCapture.zeroQuestion : false
        question: "Zero with a load on the plates?"
        detail: page.trials ? page.trials.zeroQuestionText : ""
        confirmText: "Zero"
        onConfirmed: page.liveCapture.confirmZero()
        onCancelled: page.liveCapture.cancelZero()
    }
    // ---------------------------------------------------------------- recording with a silent plate
    // Every control that starts a recording (Record, F5, ▶ Trial, a protocol's trial, --record)
    // asks through the video capture; it asks here while a plate is silent.
    ConfirmDialog {
        id: recordQuestionDialog
        objectName: "recordQuestionDialog"
        anchors.fill: parent
        z: 10
        visible: videoCapture.recordQuestion.length > 0
        question: videoCapture.recordQuestion
        detail: "The video is recorded as always; the data file keeps a silent plate's last values and marks where it sent nothing."
        confirmText: "Record anyway"
        onConfirmed: videoCapture.confirmRecording()
        onCancelled: videoCapture.cancelRecording()
    }
}
