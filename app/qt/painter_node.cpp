/*
 * Paints simple pictures of rectangles and line segments through the software renderer's own
 * QPainter. An item asks ForSoftware for its node, builds line lists with Segments and hands the
 * whole picture to SetPicture, which also works out the bounds that rect() reports. The renderer
 * later calls render, which draws the stored copy without going back to the item.
 */
#include "qt/painter_node.h"

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>
#include <cmath>
#include <limits>

namespace fsqt {

// A null result also covers an item without a window. A non-null `old` is cast unchecked, so it
// must be a node that this function returned earlier.
PainterNode* PainterNode::ForSoftware(QQuickItem* item, QSGNode* old) {
    QQuickWindow* window = item->window();
    if (!window || window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) return nullptr;
    return old ? static_cast<PainterNode*>(old) : new PainterNode(window);
}

PainterNode::Lines PainterNode::Segments(const std::vector<QPointF>& pairs, QColor color, qreal width, qreal minLength) {
    Lines out{{}, color, width};
    out.lines.reserve(pairs.size() / 2);
    // A last point without a partner is ignored.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const QPointF p0 = pairs[i], p1 = pairs[i + 1];
        const QPointF delta = p1 - p0;
        const double len = std::hypot(delta.x(), delta.y());
        // A segment of almost no length has no direction to divide out, so it takes the x axis.
        const QPointF along = len > 1e-9 ? delta / len : QPointF(1.0, 0.0);
        // With minLength 1, a segment from x 10 to 10.2 has length 0.2 and gains 0.4 at each end:
        // 9.6 to 10.6. Longer segments gain 0.
        const double extend = std::max(0.0, (minLength - len) / 2.0);
        out.lines.emplace_back(p0 - along * extend, p1 + along * extend);
    }
    return out;
}

void PainterNode::SetPicture(Picture picture) {
    picture_ = std::move(picture);
    // What the painting can touch: the rectangles, and the segments with half their width about
    // them; a pixel more for the antialiased edges.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    auto cover = [&](QPointF p, double margin) {
        x0 = std::min(x0, p.x() - margin);
        y0 = std::min(y0, p.y() - margin);
        x1 = std::max(x1, p.x() + margin);
        y1 = std::max(y1, p.y() + margin);
    };
    for (const Fill& f : picture_.fills) {
        // An empty rectangle paints nothing, and its corners would stretch the bounds for no
        // reason.
        if (f.rect.isEmpty()) continue;
        cover(f.rect.topLeft(), 1.0);
        cover(f.rect.bottomRight(), 1.0);
    }
    for (const Lines& l : picture_.lines) {
        const double margin = std::max<qreal>(0.0, l.width) / 2.0 + 1.0;
        for (const QLineF& s : l.lines) {
            cover(s.p1(), margin);
            cover(s.p2(), margin);
        }
    }
    // The box starts inside out, so if nothing was covered x0 is still above x1 and the bounds are
    // empty.
    bounds_ = x0 <= x1 ? QRectF(QPointF(x0, y0), QPointF(x1, y1)) : QRectF();
    markDirty(QSGNode::DirtyMaterial);
}

void PainterNode::render(const RenderState* state) {
    auto* p = static_cast<QPainter*>(window_->rendererInterface()->getResource(window_, QSGRendererInterface::PainterResource));
    if (!p) return;
    // The item's clip is in window coordinates: set before the item's transform.
    if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty()) p->setClipRegion(*clip, Qt::ReplaceClip);
    p->setTransform(matrix()->toTransform());
    p->setOpacity(inheritedOpacity());
    p->setRenderHint(QPainter::Antialiasing);
    for (const Fill& f : picture_.fills) p->fillRect(f.rect, f.color);
    p->setBrush(Qt::NoBrush);
    for (const Lines& l : picture_.lines) {
        // A pen of width 0 would not vanish: QPainter draws it one pixel wide.
        if (l.lines.empty() || !(l.width > 0.0)) continue;
        p->setPen(QPen(l.color, l.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p->drawLines(l.lines.data(), static_cast<int>(l.lines.size()));
    }
}

}  // namespace fsqt
