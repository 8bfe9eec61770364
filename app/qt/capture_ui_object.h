#pragma once
// The scene's live measurement (QML type WeighingScaleCaptureUI): links to the two plate links,
// the markers, the foot images and the zero button; the engine's settings; and the state the
// screen shows beside the markers (totals, standing).

#include <QtQml/qqmlregistration.h>

#include "measure/weighing_scale_capture_ui.h"
#include "qt/button_item.h"
#include "qt/component_object.h"
#include "qt/plate_link_object.h"
#include "qt/screen_element_item.h"

namespace fsqt {

class CaptureUIObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WeighingScaleCaptureUI)
    // Scene links. (QML names start in lower case: `rectifyBtn` is the zero button RectifyBtn.)
    Q_PROPERTY(fsqt::PlateLinkObject* weighingScale1 READ weighingScale1 WRITE setWeighingScale1 NOTIFY linksChanged)
    Q_PROPERTY(fsqt::PlateLinkObject* weighingScale2 READ weighingScale2 WRITE setWeighingScale2 NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ScreenElementItem* zuoPoint READ zuoPoint WRITE setZuoPoint NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ScreenElementItem* youPoint READ youPoint WRITE setYouPoint NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ScreenElementItem* zhongxinPoint READ zhongxinPoint WRITE setZhongxinPoint NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ScreenElementItem* zuojiaoTexture READ zuojiaoTexture WRITE setZuojiaoTexture NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ScreenElementItem* youjiaoTexture READ youjiaoTexture WRITE setYoujiaoTexture NOTIFY linksChanged)
    Q_PROPERTY(fsqt::ButtonElement* rectifyBtn READ rectifyBtn WRITE setRectifyBtn NOTIFY linksChanged)
    // Settings.
    Q_PROPERTY(double widthMax READ widthMax WRITE setWidthMax NOTIFY settingsChanged)
    Q_PROPERTY(double heighMax READ heighMax WRITE setHeighMax NOTIFY settingsChanged)
    // State, published after every frame.
    Q_PROPERTY(double zuojiaoSum READ zuojiaoSum NOTIFY stateChanged)
    Q_PROPERTY(double youjiaoSum READ youjiaoSum NOTIFY stateChanged)
    Q_PROPERTY(double zuojiaoX READ zuojiaoX NOTIFY stateChanged)
    Q_PROPERTY(double zuojiaoY READ zuojiaoY NOTIFY stateChanged)
    Q_PROPERTY(double youjiaoX READ youjiaoX NOTIFY stateChanged)
    Q_PROPERTY(double youjiaoY READ youjiaoY NOTIFY stateChanged)
    Q_PROPERTY(bool isZhanding READ isZhanding NOTIFY stateChanged)
    Q_PROPERTY(double zhandingjishi READ zhandingjishi NOTIFY stateChanged)

public:
    explicit CaptureUIObject(QObject* parent = nullptr) : ComponentObject(parent) {}
    ~CaptureUIObject() override { Leave(); }

    fs::WeighingScaleCaptureUI& ui() { return ui_; }
    fs::Component& component() override { return ui_; }
    void Publish() override;

    PlateLinkObject* weighingScale1() const { return link1_; }
    void setWeighingScale1(PlateLinkObject* l);
    PlateLinkObject* weighingScale2() const { return link2_; }
    void setWeighingScale2(PlateLinkObject* l);
    ScreenElementItem* zuoPoint() const { return zuoPoint_; }
    void setZuoPoint(ScreenElementItem* e) { SetLink(zuoPoint_, ui_.zuoPoint, e); }
    ScreenElementItem* youPoint() const { return youPoint_; }
    void setYouPoint(ScreenElementItem* e) { SetLink(youPoint_, ui_.youPoint, e); }
    ScreenElementItem* zhongxinPoint() const { return zhongxinPoint_; }
    void setZhongxinPoint(ScreenElementItem* e) { SetLink(zhongxinPoint_, ui_.zhongxinPoint, e); }
    ScreenElementItem* zuojiaoTexture() const { return zuojiaoTexture_; }
    void setZuojiaoTexture(ScreenElementItem* e) { SetLink(zuojiaoTexture_, ui_.zuojiaoTexture, e); }
    ScreenElementItem* youjiaoTexture() const { return youjiaoTexture_; }
    void setYoujiaoTexture(ScreenElementItem* e) { SetLink(youjiaoTexture_, ui_.youjiaoTexture, e); }
    ButtonElement* rectifyBtn() const { return rectifyBtn_; }
    void setRectifyBtn(ButtonElement* b);

    double widthMax() const { return ui_.widthMax; }
    void setWidthMax(double v);
    double heighMax() const { return ui_.heighMax; }
    void setHeighMax(double v);

    double zuojiaoSum() const { return ui_.zuojiaoSum; }
    double youjiaoSum() const { return ui_.youjiaoSum; }
    double zuojiaoX() const { return ui_.zuojiaoX; }
    double zuojiaoY() const { return ui_.zuojiaoY; }
    double youjiaoX() const { return ui_.youjiaoX; }
    double youjiaoY() const { return ui_.youjiaoY; }
    bool isZhanding() const { return ui_.isZhanding; }
    double zhandingjishi() const { return ui_.zhandingjishi; }

    // The zero action, for a control other than the zero button.
    Q_INVOKABLE void rectify() { ui_.Rectify(); }

signals:
    void linksChanged();
    void settingsChanged();
    void stateChanged();

private:
    void SetLink(ScreenElementItem*& held, fs::ScreenElement*& link, ScreenElementItem* e);

    fs::WeighingScaleCaptureUI ui_;
    PlateLinkObject* link1_ = nullptr;
    PlateLinkObject* link2_ = nullptr;
    ScreenElementItem* zuoPoint_ = nullptr;
    ScreenElementItem* youPoint_ = nullptr;
    ScreenElementItem* zhongxinPoint_ = nullptr;
    ScreenElementItem* zuojiaoTexture_ = nullptr;
    ScreenElementItem* youjiaoTexture_ = nullptr;
    ButtonElement* rectifyBtn_ = nullptr;

    struct Shown {
        float zuojiaoSum = 0, youjiaoSum = 0, zuojiaoX = 0, zuojiaoY = 0, youjiaoX = 0, youjiaoY = 0, zhandingjishi = 0;
        bool isZhanding = false;
        bool operator==(const Shown&) const = default;
    } shown_;
};

}  // namespace fsqt
