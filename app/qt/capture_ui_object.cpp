#include "qt/capture_ui_object.h"

namespace fsqt {

void CaptureUIObject::setWeighingScale1(PlateLinkObject* l) {
    link1_ = l;
    ui_.weighingScale1 = l ? &l->link() : nullptr;
    emit linksChanged();
}

void CaptureUIObject::setWeighingScale2(PlateLinkObject* l) {
    link2_ = l;
    ui_.weighingScale2 = l ? &l->link() : nullptr;
    emit linksChanged();
}

void CaptureUIObject::SetLink(ScreenElementItem*& held, fs::ScreenElement*& link, ScreenElementItem* e) {
    held = e;
    link = e;
    emit linksChanged();
}

void CaptureUIObject::setRectifyBtn(ButtonElement* b) {
    rectifyBtn_ = b;
    ui_.RectifyBtn = b ? &b->button() : nullptr;
    emit linksChanged();
}

void CaptureUIObject::setWidthMax(double v) {
    ui_.widthMax = static_cast<float>(v);
    emit settingsChanged();
}

void CaptureUIObject::setHeighMax(double v) {
    ui_.heighMax = static_cast<float>(v);
    emit settingsChanged();
}

void CaptureUIObject::Publish() {
    const Shown now{ui_.zuojiaoSum, ui_.youjiaoSum, ui_.zuojiaoX,     ui_.zuojiaoY,
                    ui_.youjiaoX,   ui_.youjiaoY,   ui_.zhandingjishi, ui_.isZhanding};
    if (now == shown_) return;
    shown_ = now;
    emit stateChanged();
}

}  // namespace fsqt
