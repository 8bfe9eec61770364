/*
 * Passes the scene's links on to the components behind them: the wrapper is kept for the getter,
 * while the component gets a pointer it can use, or a copy in the gradient's case.
 */
#include "qt/mat_objects.h"

#include "core/frame_loop.h"

namespace fsqt {

void PressureImageObject::setUDP(MatLinkObject* l) {
    link_ = l;
    image_.uDP = l ? &l->link() : nullptr;
    emit linksChanged();
}

void PressureImageObject::setColorGradient(ColorGradientObject* g) {
    // Without this, changes to the former gradient would go on running apply().
    if (gradient_) disconnect(gradient_, nullptr, this, nullptr);
    gradient_ = g;
    // The component holds the gradient by value: keep it in step with the scene's keys.
    auto apply = [this] {
        if (gradient_) image_.ColorGradient = gradient_->gradient();
    };
    if (g) connect(g, &ColorGradientObject::changed, this, apply);
    apply();
    emit linksChanged();
}

void PressureImageObject::setImageObj(CellGridItem* g) {
    grid_ = g;
    image_.imageObj = g;
    emit linksChanged();
}

void PressureImageObject::setSuofangxishu(double v) {
    // Compared as float, since a value such as 0.1 differs as a double from the stored float and
    // would signal each time.
    if (static_cast<float>(v) == image_.suofangxishu) return;
    image_.suofangxishu = static_cast<float>(v);
    emit settingsChanged();
}

void PressureImageObject::Publish() {
    // The shown count serves as the change mark; alpha is read again only when it has moved.
    if (image_.ShownCount() == shown_) return;
    shown_ = image_.ShownCount();
    alpha_ = image_.GetAlpha();
    emit stateChanged();
}

void SliderRatioObject::setRoot1(PressureImageObject* r) {
    root1_ = r;
    move_.root1 = r ? &r->image() : nullptr;
    emit linksChanged();
}

void SliderRatioObject::setRoot2(PressureImageObject* r) {
    root2_ = r;
    move_.root2 = r ? &r->image() : nullptr;
    emit linksChanged();
}

void SliderRatioObject::setSlider(SliderElement* s) {
    slider_ = s;
    move_.slider = s;
    emit linksChanged();
}

}  // namespace fsqt
