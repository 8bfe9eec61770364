/*
 * Converts between an item's top-left position with y down and its pivot's position with y up,
 * measured from an anchor in the parent or from the canvas corner. Until a position is set, the
 * layout places the item and these values are derived from it. Setting one, world positions being
 * turned into anchored ones first, hands placement to Place, which runs again when the anchor,
 * pivot, size, parent or parent size changes.
 */
#include "qt/screen_element_item.h"

#include <QQuickWindow>

namespace fsqt {

// The search starts at the parent, so a canvas is not its own canvas. An item without a canvas
// ancestor or a window gives null.
QQuickItem* ReferenceCanvas::Of(const QQuickItem* item) {
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
        if (auto* c = qobject_cast<ReferenceCanvas*>(p)) return c;
    return item && item->window() ? item->window()->contentItem() : nullptr;
}

// The flip is its own inverse: on a canvas 1080 high, y 200 becomes 880 and 880 becomes 200.
QPointF ReferenceCanvas::ToWorld(const QQuickItem* canvas, QPointF p) {
    return {p.x(), (canvas ? canvas->height() : 0.0) - p.y()};
}

QPointF ReferenceCanvas::FromWorld(const QQuickItem* canvas, QPointF w) {
    return {w.x(), (canvas ? canvas->height() : 0.0) - w.y()};
}

ScreenElementItem::ScreenElementItem(QQuickItem* parent) : QQuickItem(parent) {}

void ScreenElementItem::setAnchorX(qreal v) {
    if (anchor_.x() == v) return;
    anchor_.setX(v);
    Place();
    emit layoutChanged();
}

void ScreenElementItem::setAnchorY(qreal v) {
    if (anchor_.y() == v) return;
    anchor_.setY(v);
    Place();
    emit layoutChanged();
}

void ScreenElementItem::setPivotX(qreal v) {
    if (pivot_.x() == v) return;
    pivot_.setX(v);
    Place();
    emit layoutChanged();
}

void ScreenElementItem::setPivotY(qreal v) {
    if (pivot_.y() == v) return;
    pivot_.setY(v);
    Place();
    emit layoutChanged();
}

void ScreenElementItem::SetAnchored(QPointF p) {
    // The first call must go through even for the default (0, 0), because it also switches the
    // mode.
    if (anchoredMode_ && p == anchored_) return;
    anchoredMode_ = true;
    anchored_ = p;
    Place();
    emit anchoredPositionChanged();
}

// In a 400 × 200 parent, anchor (0.5, 0.25) lies at (200, 150) with y down.
QPointF ScreenElementItem::AnchorInParent() const {
    const QQuickItem* p = parentItem();
    return p ? QPointF(p->width() * anchor_.x(), p->height() * (1.0 - anchor_.y())) : QPointF();
}

// Inverse of Place: with the anchor at (200, 150), a 40 × 20 item at (230, 100) has its centre
// pivot at (250, 110), which gives (50, 40).
QPointF ScreenElementItem::Anchored() const {
    if (anchoredMode_ || !parentItem()) return anchored_;
    const QPointF a = AnchorInParent();
    const QPointF pivot = position() + PivotInItem();
    return {pivot.x() - a.x(), a.y() - pivot.y()};
}

QPointF ScreenElementItem::PivotInItem() const { return {width() * pivot_.x(), height() * (1.0 - pivot_.y())}; }

void ScreenElementItem::Place() {
    if (!anchoredMode_ || !parentItem()) return;
    // setPosition calls geometryChange before it returns; the flag makes that call ignore the
    // move.
    placing_ = true;
    const QPointF anchorPoint = AnchorInParent();
    const QPointF pivot = PivotInItem();
    setPosition({anchorPoint.x() + anchored_.x() - pivot.x(), anchorPoint.y() - anchored_.y() - pivot.y()});
    placing_ = false;
}

void ScreenElementItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change != ItemParentHasChanged) return;
    disconnect(parentWidth_);
    disconnect(parentHeight_);
    if (QQuickItem* p = value.item) {
        parentWidth_ = connect(p, &QQuickItem::widthChanged, this, &ScreenElementItem::Place);
        parentHeight_ = connect(p, &QQuickItem::heightChanged, this, &ScreenElementItem::Place);
    }
    // Without a parent this does nothing, but the stored offset is kept and applies under the next
    // one.
    Place();
}

void ScreenElementItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (placing_) return;
    if (anchoredMode_) {
        // A size change moves the pivot: keep the pivot where the anchored position says.
        if (newGeometry.size() != oldGeometry.size()) Place();
    } else if (newGeometry != oldGeometry) {
        emit anchoredPositionChanged();
    }
}

glm::vec2 ScreenElementItem::AnchoredPosition() const {
    const QPointF a = Anchored();
    return {static_cast<float>(a.x()), static_cast<float>(a.y())};
}

void ScreenElementItem::SetAnchoredPosition(glm::vec2 position) { SetAnchored({position.x, position.y}); }

QPointF ScreenElementItem::worldPosition() const {
    const QQuickItem* canvas = ReferenceCanvas::Of(this);
    if (!canvas) return {};
    return ReferenceCanvas::ToWorld(canvas, mapToItem(canvas, PivotInItem()));
}

glm::vec3 ScreenElementItem::WorldPosition() const {
    const QPointF w = worldPosition();
    return {static_cast<float>(w.x()), static_cast<float>(w.y()), z_};
}

void ScreenElementItem::SetWorldPosition(glm::vec3 position) {
    // z has no effect on placement; it is kept for WorldPosition, even when the missing canvas or
    // parent makes x and y be dropped.
    z_ = position.z;
    const QQuickItem* canvas = ReferenceCanvas::Of(this);
    QQuickItem* p = parentItem();
    if (!canvas || !p) return;
    // Mapping undoes the scaling in between: under a parent drawn at a third of its size, 30
    // canvas units become 90 parent units.
    const QPointF inParent = canvas->mapToItem(p, ReferenceCanvas::FromWorld(canvas, {position.x, position.y}));
    const QPointF anchorPoint = AnchorInParent();
    SetAnchored({inParent.x() - anchorPoint.x(), anchorPoint.y() - inParent.y()});
}

}  // namespace fsqt
