#pragma once
// The live measurement's scene without a screen: two plate links, the markers and foot images as
// headless elements, the zero button and the recording session, linked to one
// WeighingScaleCaptureUI as the scene links them. footctl runs the station this way; tests do too.

#include "core/frame_loop.h"
#include "core/recording_session.h"
#include "links/udp_manager.h"
#include "links/weighing_scale.h"
#include "measure/pressure_measurement.h"
#include "measure/weighing_scale_capture_ui.h"
#include "platform/button.h"
#include "platform/screen_element.h"

namespace footstation {

struct HeadlessLiveScene {
    HeadlessLiveScene() {
        ui.weighingScale1 = &left;
        ui.weighingScale2 = &right;
        ui.zuoPoint = &zuoPoint;
        ui.youPoint = &youPoint;
        ui.zhongxinPoint = &zhongxin;
        ui.zuojiaoTexture = &zuoImage;
        ui.youjiaoTexture = &youImage;
        ui.RectifyBtn = &zero;
        ui.session = &session;
        left.plateName = "left plate";
        right.plateName = "right plate";
    }
    HeadlessLiveScene(const HeadlessLiveScene&) = delete;
    HeadlessLiveScene& operator=(const HeadlessLiveScene&) = delete;

    // Adds the links, then the component, to `loop` (set ports and other settings first).
    void AddTo(FrameLoop& loop) {
        loop.Add(left);
        loop.Add(right);
        loop.Add(ui);
    }

    WeighingScale left, right;  // left-foot and right-foot plate
    HeadlessPanel panel;        // the markers' parent panel
    HeadlessScreenElement zuoPoint{&panel}, youPoint{&panel}, zhongxin{&panel}, zuoImage, youImage;
    Button zero;
    RecordingSession session;  // hand it to the captures that name this station's recordings
    WeighingScaleCaptureUI ui;
};

// The pressure mat's part of the scene without a screen: the mat link and the pressure image with
// a headless cell template, linked as the scene links them.
struct HeadlessMatScene {
    HeadlessMatScene() {
        image.uDP = &mat;
        image.imageObj = &cell;
    }
    HeadlessMatScene(const HeadlessMatScene&) = delete;
    HeadlessMatScene& operator=(const HeadlessMatScene&) = delete;

    // Adds the link, then the image, to `loop` (set the port and other settings first).
    void AddTo(FrameLoop& loop) {
        loop.Add(mat);
        loop.Add(image);
    }

    UDPManager mat;
    HeadlessCellImageTemplate cell;
    PressureMeasurement image;
};

}  // namespace footstation
