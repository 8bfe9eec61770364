/*
 * Keeps a slider's value inside its range and a text's two string forms equal. Slider changes all
 * pass through SetValue, which the range setters call again to pull the value in. Setters return
 * early when nothing changes, which ends two-way binding loops.
 */
#include "qt/widget_items.h"

#include <algorithm>

namespace fsqt {

SliderElement::SliderElement(QQuickItem* parent) : ScreenElementItem(parent) {
    minValue = 0.0f;
    maxValue = 1.0f;
}

void SliderElement::setFrom(qreal v) {
    if (static_cast<float>(v) == minValue) return;
    minValue = static_cast<float>(v);
    emit rangeChanged();
    SetValue(value_);
    // position depends on the range too, so it needs this signal even when the value stayed put.
    emit valueChanged();
}

void SliderElement::setTo(qreal v) {
    if (static_cast<float>(v) == maxValue) return;
    maxValue = static_cast<float>(v);
    emit rangeChanged();
    SetValue(value_);
    emit valueChanged();
}

qreal SliderElement::position() const {
    const float span = maxValue - minValue;
    if (!(span > 0.0f)) return 0.0;
    return std::clamp((value_ - minValue) / span, 0.0f, 1.0f);
}

void SliderElement::SetValue(float v) {
    // std::clamp needs lo <= hi, and setting from to 5 while to is still 1 reverses them.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (v == value_) return;
    value_ = v;
    if (onValueChanged) onValueChanged(value_);
    emit valueChanged();
}

void TextElement::setText(const QString& t) {
    if (t == qtext_) return;
    qtext_ = t;
    text_ = t.toStdString();
    emit textChanged();
}

void TextElement::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    qtext_ = QString::fromStdString(text_);
    emit textChanged();
}

}  // namespace fsqt
