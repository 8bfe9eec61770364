/*
 * Draws the path of a centre of pressure in centimetres, with its mean as a cross and its ellipse,
 * scaled to fit the item. A change of measures, foot or size leads to Rebuild, which picks the
 * view, fills three lists of line segments in item coordinates and asks for a repaint.
 * updatePaintNode then copies the lists into scene-graph nodes. A colour change skips Rebuild and
 * only marks the colours as out of date.
 */
#include "qt/stabilogram_item.h"

#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "qt/painter_node.h"

namespace fsqt {

namespace {

// A round length at most `cm`: 1, 2 or 5 × 10^k.
double RoundLength(double cm) {
    // Zero, negative, infinite and NaN lengths would break the logarithm, so they give 1.
    if (!(cm > 0.0) || !std::isfinite(cm)) return 1.0;
    // For 37 the power is 10: 50 is too long, 20 fits, so the result is 20. For 0.03 the power is
    // 0.01 and the result 0.02.
    const double power = std::pow(10.0, std::floor(std::log10(cm)));
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= cm) return step * power;
    // Reached only if rounding in log10 or pow leaves the power slightly above cm.
    return power;
}

// One child node of plain lines in a colour; `old` when there is one already.
QSGGeometryNode* LinesNode(QSGNode* parent, int index, const std::vector<QPointF>& points, const QColor& color,
                           bool recolour) {
    // The index is also the drawing order. A missing child is appended, so on a new root the calls
    // must come in the order 0, 1, 2.
    auto* node = static_cast<QSGGeometryNode*>(parent->childAtIndex(index));
    // Qt Quick's batch renderer does not take up a node whose geometry was empty when it was
    // batched, until something else rebuilds the batches: lines that come to an empty node come
    // in a new one.
    QSGNode* before = node ? node->nextSibling() : nullptr;
    if (node && node->geometry()->vertexCount() == 0 && !points.empty()) {
        parent->removeChildNode(node);
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
        // DrawLines takes the vertices in pairs, each pair a separate segment, so an inner point
        // of a path appears twice in `points`.
        geometry->setDrawingMode(QSGGeometry::DrawLines);
        geometry->setLineWidth(1.5f);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGFlatColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
        if (before)
            parent->insertChildNodeBefore(node, before);
        else
            parent->appendChildNode(node);
        // A new material does not have the colour yet, even when the caller's colours have not
        // changed.
        recolour = true;
    }
    if (recolour) {
        static_cast<QSGFlatColorMaterial*>(node->material())->setColor(color);
        node->markDirty(QSGNode::DirtyMaterial);
    }
    QSGGeometry* geometry = node->geometry();
    // Resizes the vertex buffer to the new count; the old vertices need not survive, since all are
    // written again below.
    geometry->allocate(static_cast<int>(points.size()));
    QSGGeometry::Point2D* v = geometry->vertexDataAsPoint2D();
    for (const QPointF& p : points) (v++)->set(static_cast<float>(p.x()), static_cast<float>(p.y()));
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

}  // namespace

StabilogramItem::StabilogramItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    connect(this, &StabilogramItem::colorsChanged, this, [this] {
        colorsDirty_ = true;
        update();
    });
}

void StabilogramItem::setMeasures(BalanceMeasuresObject* measures) {
    if (measures == measures_) return;
    // Drops the link to the previous measures, so that their later changes no longer rebuild this
    // item.
    disconnect(connection_);
    measures_ = measures;
    if (measures_) connection_ = connect(measures_, &BalanceMeasuresObject::measuresChanged, this, &StabilogramItem::Rebuild);
    emit measuresChanged();
    Rebuild();
}

void StabilogramItem::setFoot(int foot) {
    // 0 is the left foot, 1 the right and 2 both combined; other values go to the nearest, so 7
    // becomes 2.
    foot = std::clamp(foot, 0, 2);
    if (foot == foot_) return;
    foot_ = foot;
    emit footChanged();
    Rebuild();
}

QPointF StabilogramItem::toItem(double xCm, double yCm) const {
    // Forwards is up, the person's right to the right: the left foot's x (outwards) is mirrored.
    const double mirror = foot_ == 0 ? -1.0 : 1.0;
    // viewX_ and viewY_ land in the middle of the item. Item y grows downwards, so the y term is
    // subtracted. viewX_ is already mirrored, hence it stands outside the product with mirror.
    return {width() / 2 + (mirror * xCm - viewX_) * pixelsPerCm_, height() / 2 - (yCm - viewY_) * pixelsPerCm_};
}

void StabilogramItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The segments are stored in item pixels, so a new size makes them stale, while a mere move
    // does not.
    if (newGeometry.size() != oldGeometry.size()) Rebuild();
}

void StabilogramItem::Rebuild() {
    // Cleared before any condition is tested, so that without measures, area or valid points the
    // item goes blank instead of keeping the old drawing.
    path_.clear();
    ellipse_.clear();
    axes_.clear();
    if (measures_ && width() > 0 && height() > 0) {
        const footstation::RecordingMeasures& prepared = measures_->prepared();
        const footstation::BalanceMeasures& m = measures_->current();
        const footstation::CopPath& points = foot_ == 0 ? prepared.LeftPath() : foot_ == 1 ? prepared.RightPath() : prepared.CombinedPath();
        const footstation::CopMeasures& cop = foot_ == 0 ? m.left : foot_ == 1 ? m.right : m.combined;
        // The span is cut to the path's length; if it starts beyond the end, the loops below do
        // not run.
        const std::size_t first = m.span.first, end = std::min(points.size(), m.span.first + m.span.count);
        // Rounded up, so that a long span gives at most about kMaxSegments segments: kMaxSegments
        // samples have stride 1, one more has stride 2.
        const std::size_t stride = std::max<std::size_t>(1, (m.span.count + kMaxSegments - 1) / kMaxSegments);

        // The view: the path's extent and the ellipse's, one scale for both axes, a margin.
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (std::size_t i = first; i < end; i += stride) {
            if (!points[i]) continue;
            minX = std::min(minX, points[i]->x);
            maxX = std::max(maxX, points[i]->x);
            minY = std::min(minY, points[i]->y);
            maxY = std::max(maxY, points[i]->y);
        }
        const bool ellipse = cop.ellipseMajorSemiAxisCm && cop.meanXCm && *cop.ellipseMajorSemiAxisCm > 0.0;
        if (ellipse) {
            // The major semi-axis is used in both directions, so the ellipse fits whatever its
            // angle.
            const double a = *cop.ellipseMajorSemiAxisCm;
            minX = std::min(minX, *cop.meanXCm - a);
            maxX = std::max(maxX, *cop.meanXCm + a);
            minY = std::min(minY, *cop.meanYCm - a);
            maxY = std::max(maxY, *cop.meanYCm + a);
        }
        // Fails only when neither a point nor an ellipse has widened the infinite start values;
        // the scale and view then stay as they were.
        if (minX <= maxX) {
            // At least half a centimetre across, so that a still point does not fill the view.
            const double wideCm = std::max(maxX - minX, 0.5), highCm = std::max(maxY - minY, 0.5);
            // An item of 400 × 300 showing 4 × 2 cm gets 0.9 × min(100, 150) = 90 pixels per cm,
            // so the path is 360 wide and 20 stay free on each side.
            pixelsPerCm_ = 0.9 * std::min(width() / wideCm, height() / highCm);
            // For the left foot, x from 2 to 4 is drawn from −2 to −4, so the middle is −3.
            viewX_ = (foot_ == 0 ? -0.5 : 0.5) * (minX + maxX);  // in the drawn, mirrored frame
            viewY_ = 0.5 * (minY + maxY);
            // Aims at no more than 0.3 of the width: at 400 wide and 90 pixels per cm that is 1.33
            // cm, rounded to 1.
            scaleBarCm_ = RoundLength(0.3 * width() / pixelsPerCm_);

            const footstation::CopCm* previous = nullptr;
            for (std::size_t i = first; i < end; i += stride) {
                const std::optional<footstation::CopCm>& p = points[i];
                if (!p) {
                    // A missing sample breaks the line, so that no segment bridges the gap.
                    previous = nullptr;
                    continue;
                }
                if (previous) {
                    path_.push_back(toItem(previous->x, previous->y));
                    path_.push_back(toItem(p->x, p->y));
                }
                previous = &*p;
            }
            if (cop.meanXCm) {
                const QPointF mean = toItem(*cop.meanXCm, *cop.meanYCm);
                axes_ = {{0.0, mean.y()}, {width(), mean.y()}, {mean.x(), 0.0}, {mean.x(), height()}};
            }
            if (ellipse) {
                const double a = *cop.ellipseMajorSemiAxisCm, b = cop.ellipseMinorSemiAxisCm.value_or(0.0);
                const double angle = cop.ellipseAngleDeg.value_or(0.0) * std::numbers::pi / 180.0;
                const double c = std::cos(angle), s = std::sin(angle);
                QPointF last;
                // Runs to kEllipseVertices inclusive: the last point falls on the first and closes
                // the curve.
                for (int k = 0; k <= kEllipseVertices; ++k) {
                    const double t = 2.0 * std::numbers::pi * k / kEllipseVertices;
                    const double u = a * std::cos(t), v = b * std::sin(t);
                    // Turns the point (u, v) by the angle and moves it to the mean, still in
                    // centimetres; toItem then mirrors it with the path for the left foot.
                    const QPointF p = toItem(*cop.meanXCm + u * c - v * s, *cop.meanYCm + u * s + v * c);
                    if (k > 0) {
                        ellipse_.push_back(last);
                        ellipse_.push_back(p);
                    }
                    last = p;
                }
            }
        }
    }
    emit drawingChanged();
    update();
}

QSGNode* StabilogramItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    if (PainterNode* painter = PainterNode::ForSoftware(this, old)) {
        // The colours go into each picture anyway, so the flag has nothing left to trigger here.
        colorsDirty_ = false;
        painter->SetPicture({{},
                             {PainterNode::Segments(axes_, axisColor_, 1.5), PainterNode::Segments(path_, pathColor_, 1.5),
                              PainterNode::Segments(ellipse_, ellipseColor_, 1.5)}});
        return painter;
    }
    QSGNode* root = old ? old : new QSGNode;
    const bool recolour = colorsDirty_;
    colorsDirty_ = false;
    // Axes come first and the ellipse last, so the path is drawn over the axes and the ellipse
    // over both.
    LinesNode(root, 0, axes_, axisColor_, recolour);
    LinesNode(root, 1, path_, pathColor_, recolour);
    LinesNode(root, 2, ellipse_, ellipseColor_, recolour);
    return root;
}

}  // namespace fsqt
