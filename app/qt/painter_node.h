#pragma once
// The station's own drawn items under Qt Quick's software adaptation. Their geometry nodes are for
// the graphics card: the software adaptation draws none of them. There an item returns a
// PainterNode instead, holding a copy of its picture (filled rectangles, then lists of line
// segments, in the item's coordinates) that the renderer paints with its own QPainter,
// antialiased. The node tells the renderer the picture's bounds, so that a change repaints only
// them (and what was under the old picture), not the whole window.
//
// Like every node that paints itself under the software adaptation, a PainterNode repaints its
// whole picture whenever the renderer repaints part of its bounds.

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QSGRenderNode>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace fsqt {

class PainterNode final : public QSGRenderNode {
public:
    struct Fill {
        QRectF rect;
        QColor color;
    };
    // Segments of one colour and width, flat-ended.
    struct Lines {
        std::vector<QLineF> lines;
        QColor color;
        qreal width = 1.0;
    };
    struct Picture {
        std::vector<Fill> fills;
        std::vector<Lines> lines;  // drawn after the fills, in order
    };

    // The node `item` returns from updatePaintNode when its window runs the software adaptation:
    // `old` (what it returned the last time) or a new, empty one. Null for any other graphics API.
    static PainterNode* ForSoftware(QQuickItem* item, QSGNode* old);

    // Line segments from pairs of points (a segment from each even-indexed point to the next); a
    // segment shorter than `minLength` is lengthened about its middle to `minLength` (one of no
    // length, sideways), so a step within a pixel shows as a dot.
    static Lines Segments(const std::vector<QPointF>& pairs, QColor color, qreal width, qreal minLength = 0.0);

    // Replaces the picture and has it repainted.
    void SetPicture(Picture picture);
    const Picture& picture() const { return picture_; }

    void render(const RenderState* state) override;
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return bounds_; }

private:
    explicit PainterNode(QQuickWindow* window) : window_(window) {}

    QQuickWindow* window_;
    Picture picture_;
    QRectF bounds_;
};

}  // namespace fsqt
