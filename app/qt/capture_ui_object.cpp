/*
 * Connects the scene's QML objects to the measurement engine ui_ and reports the engine's state
 * back. The link setters store the scene's pointer for reading back and give the engine its own,
 * then raise linksChanged. Sliders and texts arrive one by one through list callbacks, and
 * SyncWidgets() copies them to the engine after each change. Joining() supplies what comes from
 * the station, and Publish() compares a snapshot of the state with the last one to decide whether
 * stateChanged is due.
 */
#include "qt/capture_ui_object.h"

#include "qt/station.h"

namespace fsqt {

// recorder() casts between the two enums by number. A state inserted ahead of Failed in just one
// of them moves Failed from 5 to 6 there, and the build stops here.
static_assert(static_cast<int>(CaptureUIObject::Recorder::Failed) == static_cast<int>(footstation::RecorderState::Failed) &&
                  static_cast<int>(CaptureUIObject::Recorder::SavedElsewhere) ==
                      static_cast<int>(footstation::RecorderState::SavedElsewhere),
              "the scene's recorder states are the recorder's, in its order");

void CaptureUIObject::SetPlateLink(bool left, PlateLinkObject* l) {
    PlateLinkObject*& held = left ? link1_ : link2_;
    QMetaObject::Connection& gone = left ? link1Gone_ : link2Gone_;
    // The old link's connection goes first; otherwise its later destruction would clear the link
    // that replaced it. On the first call the connection is empty and this does nothing.
    disconnect(gone);
    held = l;
    ui_.SetPlateLink(left, l ? &l->link() : nullptr);
    // A link the scene destroys first (its children go in any order) is forgotten untouched: the
    // capture held its queue, and left the loop later with a pointer into freed memory.
    if (l)
        gone = connect(l, &QObject::destroyed, this, [this, left] {
            (left ? link1_ : link2_) = nullptr;
            ui_.SetPlateLink(left, nullptr, true);
            emit linksChanged();
        });
    emit linksChanged();
}

void CaptureUIObject::setWeighingScale1(PlateLinkObject* l) { SetPlateLink(true, l); }

void CaptureUIObject::setWeighingScale2(PlateLinkObject* l) { SetPlateLink(false, l); }

// Sets the scene's pointer and the engine's together, so the two stay in step; a null e clears
// both.
void CaptureUIObject::SetLink(ScreenElementItem*& held, footstation::ScreenElement*& link, ScreenElementItem* e) {
    held = e;
    link = e;
    emit linksChanged();
}

void CaptureUIObject::setRectifyBtn(ButtonElement* b) {
    rectifyBtn_ = b;
    ui_.RectifyBtn = b ? &b->button() : nullptr;
    emit linksChanged();
}

// The list property carries `this` as its object, which the static callbacks cast back to reach
// sliders_.
QQmlListProperty<SliderElement> CaptureUIObject::sliders() {
    return {this, nullptr, &AppendSlider, &SliderCount, &SliderAt, &ClearSliders};
}

QQmlListProperty<TextElement> CaptureUIObject::texts() {
    return {this, nullptr, &AppendText, &TextCount, &TextAt, &ClearTexts};
}

// Rebuilds both engine lists in the scene's order. It runs after each append, so seven sliders
// mean seven rebuilds, the last one complete.
void CaptureUIObject::SyncWidgets() {
    ui_.Sliders.assign(sliders_.begin(), sliders_.end());
    ui_.Texts.assign(texts_.begin(), texts_.end());
    emit linksChanged();
}

void CaptureUIObject::AppendSlider(QQmlListProperty<SliderElement>* list, SliderElement* s) {
    auto* self = static_cast<CaptureUIObject*>(list->object);
    self->sliders_.append(s);
    self->SyncWidgets();
}

qsizetype CaptureUIObject::SliderCount(QQmlListProperty<SliderElement>* list) {
    return static_cast<CaptureUIObject*>(list->object)->sliders_.size();
}

SliderElement* CaptureUIObject::SliderAt(QQmlListProperty<SliderElement>* list, qsizetype i) {
    // value() gives a null pointer for an index out of range, where at() would assert.
    return static_cast<CaptureUIObject*>(list->object)->sliders_.value(i);
}

void CaptureUIObject::ClearSliders(QQmlListProperty<SliderElement>* list) {
    auto* self = static_cast<CaptureUIObject*>(list->object);
    self->sliders_.clear();
    self->SyncWidgets();
}

void CaptureUIObject::AppendText(QQmlListProperty<TextElement>* list, TextElement* t) {
    auto* self = static_cast<CaptureUIObject*>(list->object);
    self->texts_.append(t);
    self->SyncWidgets();
}

qsizetype CaptureUIObject::TextCount(QQmlListProperty<TextElement>* list) {
    return static_cast<CaptureUIObject*>(list->object)->texts_.size();
}

TextElement* CaptureUIObject::TextAt(QQmlListProperty<TextElement>* list, qsizetype i) {
    return static_cast<CaptureUIObject*>(list->object)->texts_.value(i);
}

void CaptureUIObject::ClearTexts(QQmlListProperty<TextElement>* list) {
    auto* self = static_cast<CaptureUIObject*>(list->object);
    self->texts_.clear();
    self->SyncWidgets();
}

void CaptureUIObject::setLineDrawing(LineLayer* l) {
    lineLayer_ = l;
    ui_.lineDrawing = l;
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

void CaptureUIObject::setPlateWidthCm(double cm) {
    geometry_.plateWidthCm = cm;
    emit settingsChanged();
}

void CaptureUIObject::setPlateLengthCm(double cm) {
    geometry_.plateLengthCm = cm;
    emit settingsChanged();
}

// Works on a copy of geometry_, because the current ranges live in ui_: setWidthMax() and
// setHeighMax() do not touch geometry_. Only the position of the sample is filled in; the rest
// stays zero.
QPointF CaptureUIObject::Cm(float x, float y) const {
    footstation::PlateGeometry g = geometry_;
    g.widthMax = ui_.widthMax;
    g.heighMax = ui_.heighMax;
    footstation::WeighingScaleCapture sample{};
    sample.posX = x;
    sample.posY = y;
    const footstation::CopCm cm = footstation::FootCopCm(sample, g);
    return {cm.x, cm.y};
}

QString CaptureUIObject::lastZeroTime() const {
    if (ui_.zeroCount == 0) return {};
    const footstation::LocalDateTime& t = ui_.lastZeroTime;
    // Pads each part to two digits: 9, 5 and 3 give "09:05:03".
    return QStringLiteral("%1:%2:%3")
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'))
        .arg(t.second, 2, 10, QLatin1Char('0'));
}

void CaptureUIObject::Joining(Station& station) {
    ui_.session = &station.recordingSession();
    ui_.plateSilence = station.installation().settings().plateSilence;  // the installation's one rule
}

void CaptureUIObject::Publish() {
    // The values must follow the order in which Shown declares its members: two floats swapped
    // here would still compile. A NaN among them is unequal to itself, so it makes the signal go
    // out at every call.
    const Shown now{ui_.zuojiaoSum,    ui_.youjiaoSum,   ui_.zuojiaoX,      ui_.zuojiaoY,   ui_.youjiaoX,
                    ui_.youjiaoY,      ui_.zhandingjishi, ui_.isZhanding,    ui_.recorderState, ui_.lastError,
                    ui_.zeroQuestion,  ui_.isJilu,       ui_.zeroCount,     ui_.silentSpans.size(), ui_.captureBaseName};
    if (now == shown_) return;
    shown_ = now;
    emit stateChanged();
}

}  // namespace fsqt
