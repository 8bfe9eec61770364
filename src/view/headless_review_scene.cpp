/*
 * Builds the whole screen in one constructor: members are created first, then cameraMove and panel
 * receive pointers to their siblings, and last the three running components join the frame loop.
 * The links are plain addresses of this object's own members, so they stay valid exactly as long
 * as the scene does. The panel reaches the 3D view through cameraMove, while both hold buttons
 * take their click times from the same loop.
 */
#include "view/headless_review_scene.h"

#include "core/frame_loop.h"

namespace footstation {

// The lambda captures the scene and reads videoDurationMs when it is called, so a duration set
// after construction still counts. It ignores the path: every video gets the same answer.
HeadlessReviewScene::HeadlessReviewScene(FrameLoop& loop, const ReviewLayout& layout)
    : zuoPanel(layout.ZuoPanel()),
      youPanel(layout.YouPanel()),
      worldPanel(layout.WorldPanel()),
      chart({std::string(DataPanel::kZuoSerieName), std::string(DataPanel::kYouSerieName),
             std::string(DataPanel::kShuangSerieName)}),
      player([this](const std::filesystem::path&) { return videoDurationMs; }),
      reader(loop),
      input(loop),
      MoveBtn(&loop),
      MagnifyMoveBtn(&loop) {
    // 3D: the markers stand on the plate; the camera looks at it along +z from one unit away.
    for (Transform* t : {&leftPoint, &rightPoint, &centerPoint, &MyLine}) t->SetParent(&plate, false);
    camera.transform.SetPosition({0.0f, 0.0f, -1.0f});
    physics.Add(plateCollider);

    // Both buttons are linked before cameraMove joins the loop below.
    CameraMove& c = cameraMove;
    c.target = &target;
    c.MoveBtn = &MoveBtn;
    c.MagnifyMoveBtn = &MagnifyMoveBtn;
    c.leftPoint = &leftPoint;
    c.rightPoint = &rightPoint;
    c.centerPoint = &centerPoint;
    c.MyLine = &MyLine;
    c.Mesh = &Mesh;
    c.Video = &Video;
    c.Image3D = &Image3D;
    c.Magnify = &Magnify;
    c.myCamera = &camera;
    c.zoomTarget = &zoomTarget;
    c.model = &model;
    c.input = &input;
    c.physics = &physics;
    // The camera's starting distance of one unit lies between these two bounds.
    c.minObservationDis = 0.2f;
    c.maxObservationDis = 3.0f;

    DataPanel& p = panel;
    p.root = &root;
    p.zuojiao = &zuojiaoGrid;
    p.youjiao = &youjiaoGrid;
    p.bofang = &bofang;
    p.zanting = &zanting;
    p.playBtn = &playBtn;
    p.PauseBtn = &PauseBtn;
    p._mediaPlayer = &player;
    p._videoSeekSlider = &seekSlider;
    p.timer = &timer;
    // The same object the loop updates, so the review and the pointer input act on one 3D view.
    p.smoothUi3DCamera = &cameraMove;
    p.m_Chart = &chart;
    p.tempZuo = &tempZuo;
    p.tempYou = &tempYou;
    p.tempHe = &tempHe;
    p.tempZuoMinPoint = &tempZuoMinPoint;
    p.tempZuoMaxPoint = &tempZuoMaxPoint;
    p.tempYouMinPoint = &tempYouMinPoint;
    p.tempYouMaxPoint = &tempYouMaxPoint;
    p.zuoPoint = &zuoPoint;
    p.youPoint = &youPoint;
    p.zhongxinPoint = &zhongxinPoint;
    p.zuokaifangText = &zuokaifangText;
    p.youkaifangText = &youkaifangText;
    p.zuoData1Text = &zuoData1Text;
    p.youData1Text = &youData1Text;
    p.heData1Text = &heData1Text;
    p.zuoData2Text = &zuoData2Text;
    p.youData2Text = &youData2Text;
    p.heData2Text = &heData2Text;
    p.zuojiaoSlider = &zuojiaoSlider;
    p.youjiaoSlider = &youjiaoSlider;
    p.zuojiaoSliderText = &zuojiaoSliderText;
    p.youjiaoSliderText = &youjiaoSliderText;
    p.zuoToolTipText = &zuoToolTipText;
    p.youToolTipText = &youToolTipText;
    p.heToolTipText = &heToolTipText;
    p.ToolTipLine = &ToolTipLine;
    p.ToolTipZuoPoint = &ToolTipZuoPoint;
    p.ToolTipYouPoint = &ToolTipYouPoint;
    p.ToolTipHePoint = &ToolTipHePoint;
    p.yalixianText = &yalixianText;
    p.zhanweikuanText = &zhanweikuanText;
    p.reader = &reader;
    p.lineDrawing = &lineDrawing;
    // The plot size is copied as plain numbers, unlike the links above; changing the layout later
    // has no effect on it.
    p.chartPlotWidth = layout.chartPlotWidth;
    p.chartPlotHeight = layout.chartPlotHeight;

    // Added only once every link is set, so no component can run with a half-filled set of
    // pointers.
    loop.Add(player);
    loop.Add(cameraMove);
    loop.Add(panel);
}

}  // namespace footstation
