#include "qt/screen_line_item.h"

#include <cmath>

#include "qt/colored_triangles_node.h"

namespace fsqt {
namespace {

// The feathered edge, in device-independent pixels of this item.
constexpr float kFeather = 1.0f;
// A mitre longer than this many half-widths is cut to a bevel-like join.
constexpr float kMiterLimit = 4.0f;

QPointF Normal(QPointF d) {
    const double len = std::hypot(d.x(), d.y());
    if (len <= 0.0) return {0.0, 0.0};
    return {-d.y() / len, d.x() / len};
}

}  // namespace

ScreenLineItem::ScreenLineItem(QQuickItem* parent, std::string name, std::vector<glm::vec2> points,
                               const fs::Texture* texture, float width, fs::LineType type)
    : ScreenElementItem(parent), name_(std::move(name)), points_(std::move(points)), texture_(texture), width_(width), type_(type) {
    setObjectName(QString::fromStdString(name_));
    setFlag(ItemHasContents, true);
}

void ScreenLineItem::Draw() {
    const QQuickItem* canvas = ReferenceCanvas::Of(this);
    drawn_.clear();
    drawn_.reserve(points_.size());
    for (const glm::vec2& p : points_) {
        const QPointF c = ReferenceCanvas::FromWorld(canvas, {p.x, p.y});
        drawn_.push_back(canvas ? mapFromItem(canvas, c) : c);
    }
    // The width in world units, as this item's units.
    double unit = 1.0;
    if (canvas) {
        const QPointF a = mapFromItem(canvas, QPointF(0, 0)), b = mapFromItem(canvas, QPointF(1, 0));
        unit = std::hypot(b.x() - a.x(), b.y() - a.y());
    }
    drawnWidth_ = static_cast<float>(width_ * unit);
    drawnColor_ = QColor(color_.r, color_.g, color_.b, color_.a);
    geometryDirty_ = true;
    update();
}

QSGNode* ScreenLineItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QSGGeometryNode* node = ColoredTrianglesNode(old);
    if (!geometryDirty_) return node;
    geometryDirty_ = false;

    // Segments: consecutive points for a continuous line, point pairs for a discrete one.
    std::vector<std::pair<std::size_t, std::size_t>> segments;
    const std::size_t n = drawn_.size();
    if (type_ == fs::LineType::Continuous) {
        for (std::size_t i = 0; i + 1 < n; ++i) segments.emplace_back(i, i + 1);
    } else {
        for (std::size_t i = 0; i + 1 < n; i += 2) segments.emplace_back(i, i + 1);
    }
    // Four vertices per segment end: outer and inner edge on each side; three quads per segment.
    const std::size_t vertexCount = segments.size() * 8;
    const std::size_t indexCount = segments.size() * 18;
    QSGGeometry* g = node->geometry();
    g->allocate(static_cast<int>(vertexCount), static_cast<int>(indexCount));
    auto* v = g->vertexDataAsColoredPoint2D();
    auto* idx = g->indexDataAsUInt();

    const float a = static_cast<float>(drawnColor_.alphaF());
    const auto r = static_cast<uchar>(std::lround(drawnColor_.red() * a));
    const auto gr = static_cast<uchar>(std::lround(drawnColor_.green() * a));
    const auto b = static_cast<uchar>(std::lround(drawnColor_.blue() * a));
    const auto al = static_cast<uchar>(drawnColor_.alpha());
    const float half = std::max(0.0f, drawnWidth_ / 2.0f - kFeather / 2.0f);
    const float outer = half + kFeather;

    // The offset direction at point i of a continuous line: the mitre of its two segments.
    auto offsetAt = [&](std::size_t i, QPointF segmentNormal, double& scale) {
        scale = 1.0;
        if (type_ != fs::LineType::Continuous || n < 3 || i == 0 || i + 1 == n) return segmentNormal;
        const QPointF n0 = Normal(drawn_[i] - drawn_[i - 1]);
        const QPointF n1 = Normal(drawn_[i + 1] - drawn_[i]);
        QPointF m = n0 + n1;
        const double len = std::hypot(m.x(), m.y());
        if (len < 1e-6) return segmentNormal;
        m /= len;
        const double cosHalf = m.x() * segmentNormal.x() + m.y() * segmentNormal.y();
        scale = cosHalf > 1.0 / kMiterLimit ? 1.0 / cosHalf : kMiterLimit;
        return m;
    };

    std::size_t vi = 0, ii = 0;
    for (const auto& [i0, i1] : segments) {
        const QPointF p0 = drawn_[i0], p1 = drawn_[i1];
        const QPointF nrm = Normal(p1 - p0);
        const std::size_t base = vi;
        for (std::size_t end = 0; end < 2; ++end) {
            const std::size_t i = end == 0 ? i0 : i1;
            double scale = 1.0;
            const QPointF m = offsetAt(i, nrm, scale);
            const QPointF p = drawn_[i];
            const QPointF inner = m * (half * scale), outerOffset = m * (outer * scale);
            v[vi++].set(static_cast<float>(p.x() - outerOffset.x()), static_cast<float>(p.y() - outerOffset.y()), 0, 0, 0, 0);
            v[vi++].set(static_cast<float>(p.x() - inner.x()), static_cast<float>(p.y() - inner.y()), r, gr, b, al);
            v[vi++].set(static_cast<float>(p.x() + inner.x()), static_cast<float>(p.y() + inner.y()), r, gr, b, al);
            v[vi++].set(static_cast<float>(p.x() + outerOffset.x()), static_cast<float>(p.y() + outerOffset.y()), 0, 0, 0, 0);
        }
        // Quads between the two ends: (0,1), (1,2), (2,3) of each end.
        for (quint32 q = 0; q < 3; ++q) {
            const auto s = static_cast<quint32>(base);
            const quint32 a0 = s + q, a1 = s + q + 1, b0 = s + 4 + q, b1 = s + 4 + q + 1;
            idx[ii++] = a0;
            idx[ii++] = a1;
            idx[ii++] = b0;
            idx[ii++] = a1;
            idx[ii++] = b1;
            idx[ii++] = b0;
        }
    }
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

std::unique_ptr<fs::ScreenPolyline> LineLayer::MakeLine(std::string name, std::vector<glm::vec2> points,
                                                        const fs::Texture* texture, float width, fs::LineType type) {
    // The component owns the line: the layer is only its parent item, not its QObject parent, so
    // that whichever of the two goes first, the line is deleted once.
    auto line = std::make_unique<ScreenLineItem>(nullptr, std::move(name), std::move(points), texture, width, type);
    line->setParentItem(this);
    line->setSize(size());
    connect(this, &QQuickItem::widthChanged, line.get(), [self = this, l = line.get()] { l->setWidth(self->width()); });
    connect(this, &QQuickItem::heightChanged, line.get(), [self = this, l = line.get()] { l->setHeight(self->height()); });
    return line;
}

QQuickItem* LineLayer::line(const QString& name) const {
    for (QQuickItem* c : childItems())
        if (auto* l = qobject_cast<ScreenLineItem*>(c); l && l->objectName() == name) return l;
    return nullptr;
}

}  // namespace fsqt
