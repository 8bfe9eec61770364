#pragma once
// A screen element on Qt Quick.
//
// The scene lays an element out as any item (anchors, rows, x and y). Once its anchored or world
// position is set (by the station or by the scene's anchoredX/anchoredY), the element is placed by
// it and stays at that offset from its anchor when its parent is resized.
//
// Anchored position: the offset of the element's pivot (its centre unless set otherwise) from its
// anchor point in the parent item (the parent's centre unless set otherwise), in the parent's own
// units, x to the right and y upwards. A parent that is scaled (a foot panel drawn at a third of
// its size) scales the anchored position with it.
//
// World position: the pivot's position in the reference canvas (the scene's 1920 × 1080 surface,
// scaled as a whole to the window), x to the right and y upwards from the canvas's bottom-left
// corner. World distances therefore do not change when the window is resized.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "platform/screen_element.h"

namespace fsqt {

// The scene's reference surface: world positions are measured in it.
class ReferenceCanvas : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ReferenceCanvas(QQuickItem* parent = nullptr) : QQuickItem(parent) {}
    // The canvas an item belongs to: its nearest ReferenceCanvas ancestor, else the window's root.
    static QQuickItem* Of(const QQuickItem* item);
    // Canvas coordinates (y down, as Qt Quick has them) <-> world coordinates (y up).
    static QPointF ToWorld(const QQuickItem* canvas, QPointF canvasPoint);
    static QPointF FromWorld(const QQuickItem* canvas, QPointF world);
};

class ScreenElementItem : public QQuickItem, public footstation::ScreenElement {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScreenElement)
    Q_PROPERTY(qreal anchoredX READ anchoredX WRITE setAnchoredX NOTIFY anchoredPositionChanged)
    Q_PROPERTY(qreal anchoredY READ anchoredY WRITE setAnchoredY NOTIFY anchoredPositionChanged)
    Q_PROPERTY(qreal anchorX READ anchorX WRITE setAnchorX NOTIFY layoutChanged)
    Q_PROPERTY(qreal anchorY READ anchorY WRITE setAnchorY NOTIFY layoutChanged)
    Q_PROPERTY(qreal pivotX READ pivotX WRITE setPivotX NOTIFY layoutChanged)
    Q_PROPERTY(qreal pivotY READ pivotY WRITE setPivotY NOTIFY layoutChanged)

public:
    explicit ScreenElementItem(QQuickItem* parent = nullptr);

    qreal anchoredX() const { return Anchored().x(); }
    qreal anchoredY() const { return Anchored().y(); }
    void setAnchoredX(qreal x) { SetAnchored({x, Anchored().y()}); }
    void setAnchoredY(qreal y) { SetAnchored({Anchored().x(), y}); }
    qreal anchorX() const { return anchor_.x(); }
    qreal anchorY() const { return anchor_.y(); }
    void setAnchorX(qreal v);
    void setAnchorY(qreal v);
    qreal pivotX() const { return pivot_.x(); }
    qreal pivotY() const { return pivot_.y(); }
    void setPivotX(qreal v);
    void setPivotY(qreal v);

    // Where the pivot is in world coordinates, for the scene and the tests.
    Q_INVOKABLE QPointF worldPosition() const;

    // footstation::ScreenElement
    glm::vec2 AnchoredPosition() const override;
    void SetAnchoredPosition(glm::vec2 position) override;
    glm::vec3 WorldPosition() const override;
    void SetWorldPosition(glm::vec3 position) override;
    bool Visible() const override { return isVisible(); }
    void SetVisible(bool visible) override { setVisible(visible); }

signals:
    void anchoredPositionChanged();
    void layoutChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void SetAnchored(QPointF p);
    // The present anchored position: the one set, or the one the layout gave the element.
    QPointF Anchored() const;
    QPointF AnchorInParent() const;
    void Place();
    QPointF PivotInItem() const;

    QPointF anchored_{0, 0};
    bool anchoredMode_ = false;  // placed by its anchored position
    QPointF anchor_{0.5, 0.5};
    QPointF pivot_{0.5, 0.5};
    float z_ = 0.0f;
    QMetaObject::Connection parentWidth_, parentHeight_;
    bool placing_ = false;
};

}  // namespace fsqt
