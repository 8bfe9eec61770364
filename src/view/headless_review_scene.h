#pragma once
// The review screen without a screen: every widget, marker, line, the chart, the video player and
// the 3D foot view in their headless forms, laid out as kReviewLayout says and linked to a
// DataPanel and a CameraMove on a frame loop. footctl, the benchmarks and the tests use it; the
// application's scene links the same components to its own widgets.

#include <optional>

#include "platform/camera.h"
#include "platform/cell_image.h"
#include "platform/file_fetch.h"
#include "platform/input.h"
#include "platform/line_chart.h"
#include "platform/scene_object.h"
#include "platform/screen_element.h"
#include "platform/screen_polyline.h"
#include "platform/transform.h"
#include "platform/video_player.h"
#include "platform/widgets.h"
#include "review/data_panel.h"
#include "review/review_layout.h"
#include "view/camera_move.h"
#include "view/my_button.h"

namespace footstation {

class FrameLoop;

struct HeadlessReviewScene {
    // Adds the video player, the 3D view and the review to `loop`, in that order (the player's
    // time advances before the review reads it). The loop must outlive the scene.
    explicit HeadlessReviewScene(FrameLoop& loop, const ReviewLayout& layout = kReviewLayout);
    HeadlessReviewScene(const HeadlessReviewScene&) = delete;
    HeadlessReviewScene& operator=(const HeadlessReviewScene&) = delete;

    // The duration every video opens with; none: videos cannot be opened.
    std::optional<float> videoDurationMs;

    // 2D panels and elements.
    HeadlessPanel zuoPanel, youPanel, worldPanel;
    HeadlessScreenElement zuoPoint{&zuoPanel}, youPoint{&youPanel}, zhongxinPoint{&worldPanel};
    HeadlessScreenElement tempZuo{&zuoPanel}, tempYou{&youPanel}, tempHe{&worldPanel};
    HeadlessScreenElement tempZuoMinPoint{&zuoPanel}, tempZuoMaxPoint{&zuoPanel};
    HeadlessScreenElement tempYouMinPoint{&youPanel}, tempYouMaxPoint{&youPanel};
    HeadlessScreenElement ToolTipLine, ToolTipZuoPoint, ToolTipYouPoint, ToolTipHePoint;
    HeadlessText timer, zuokaifangText, youkaifangText, zuoData1Text, youData1Text, heData1Text, zuoData2Text,
        youData2Text, heData2Text, zuojiaoSliderText, youjiaoSliderText, zuoToolTipText, youToolTipText,
        heToolTipText, yalixianText, zhanweikuanText;
    HeadlessSlider zuojiaoSlider{0.0f, 1.0f}, youjiaoSlider{0.0f, 1.0f}, seekSlider{0.0f, 1.0f};
    HeadlessSceneObject root{false}, bofang, zanting, playBtn, PauseBtn;
    HeadlessCellImageTemplate zuojiaoGrid, youjiaoGrid;
    HeadlessLineChart chart;
    HeadlessLineDrawing lineDrawing;
    HeadlessVideoPlayer player;
    ThreadRecordingFileReader reader;

    // The 3D foot view: markers on a plate, seen by a camera one unit in front of it.
    Transform plate, leftPoint, rightPoint, centerPoint, MyLine, model, zoomTarget;
    Camera camera;
    BoxCollider plateCollider{plate, {0.4f, 0.4f, 0.01f}};
    ColliderScene physics;
    HeadlessSceneObject target, Mesh, Video, Image3D, Magnify;
    HeadlessInput input;
    MyButton MoveBtn, MagnifyMoveBtn;
    CameraMove cameraMove;

    DataPanel panel;

    HeadlessScreenPolyline& Line(ScreenPolyline* line) { return static_cast<HeadlessScreenPolyline&>(*line); }
};

}  // namespace footstation
