#include "qt/screen_line_item.h"

#include <algorithm>
#include <cmath>

#include "qt/colored_triangles_node.h"

namespace fsqt {
namespace {

// The feathered edge, in device-independent pixels of this item.
constexpr float kFeather = 1.0f;
// A mitre longer than this many half-widths is cut to a bevel-like join.
constexpr float kMiterLimit = 4.0f;
// A continuous line's drawn points are at least this far apart (device-independent pixels of this
// item), its last point excepted.
constexpr double kMinStep = 1.0;

QPointF Normal(QPointF d) {
    const double len = std::hypot(d.x(), d.y());
    if (len <= 0.0) return {0.0, 0.0};
    return {-d.y() / len, d.x() / len};
}

}  // namespace

ScreenLineItem::ScreenLineItem(QQuickItem* parent, std::string name, std::vector<glm::vec2> points,
                               const fs::Texture* texture, float width, fs::LineType type)
    : ScreenElementItem(parent), name_(std::move(name)), points_(std::move(points)), texture_(texture), width_(width), type_(type) {
    drawnWidth_ = -1.0f;  // nothing drawn yet
    setObjectName(QString::fromStdString(name_));
    setFlag(ItemHasContents, true);
}

void ScreenLineItem::SetPoints(std::vector<glm::vec2> points) {
    // What stays of the drawn line: the common prefix of the old and the new points.
    const std::size_t common = std::min(points_.size(), points.size());
    const auto [a, b] = std::mismatch(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(common), points.begin());
    validPoints_ = std::min(validPoints_, static_cast<std::size_t>(a - points_.begin()));
    points_ = std::move(points);
}

void ScreenLineItem::AppendPoints(std::span<const glm::vec2> points) { points_.insert(points_.end(), points.begin(), points.end()); }

std::size_t ScreenLineItem::SegmentCount() const {
    const std::size_t n = drawn_.size();
    if (type_ == fs::LineType::Continuous) return n >= 2 ? n - 1 : 0;
    return n / 2;
}

void ScreenLineItem::Draw() {
    // World (reference canvas, y up) → this item: the canvas is not rotated, so one affine map.
    const QQuickItem* canvas = ReferenceCanvas::Of(this);
    auto toItem = [&](QPointF world) {
        const QPointF c = ReferenceCanvas::FromWorld(canvas, world);
        return canvas ? mapFromItem(canvas, c) : c;
    };
    const QPointF o = toItem({0, 0}), ex = toItem({1, 0}) - o, ey = toItem({0, 1}) - o;
    const QTransform map(ex.x(), ex.y(), ey.x(), ey.y(), o.x(), o.y());
    // The width in world units, as this item's units.
    const float width = static_cast<float>(width_ * std::hypot(ex.x(), ex.y()));
    const QColor color(color_.r, color_.g, color_.b, color_.a);
    if (map != drawnMap_ || width != drawnWidth_ || color != drawnColor_) {
        validPoints_ = 0;
        drawnFor_ = std::numeric_limits<std::size_t>::max();
        dirtySegment_ = 0;
        drawnMap_ = map;
        drawnWidth_ = width;
        drawnColor_ = color;
    }
    const std::size_t n = points_.size();
    const std::size_t valid = std::min(validPoints_, n);
    lastMapped_ = n - valid;
    validPoints_ = n;
    if (valid == n && n == drawnFor_ && dirtySegment_ == std::numeric_limits<std::size_t>::max()) return;
    drawnFor_ = n;
    const bool continuous = type_ == fs::LineType::Continuous;
    // Keep what was drawn of points [0, valid): without the closing point, and without the points
    // drawn from `valid` on.
    const std::size_t before = drawn_.size();
    if (hasTail_) {
        drawn_.pop_back();
        source_.pop_back();
        hasTail_ = false;
    }
    while (!source_.empty() && source_.back() >= valid) {
        drawn_.pop_back();
        source_.pop_back();
    }
    const std::size_t kept = drawn_.size();
    // A continuous line draws a point only a step away from the last one drawn: a trail of an
    // hour's samples piles thousands of points on each pixel. What is drawn of a prefix depends on
    // that prefix alone, so appending and cutting keep it.
    for (std::size_t i = valid; i < n; ++i) {
        const QPointF p = map.map(QPointF(points_[i].x, points_[i].y));
        if (continuous && !drawn_.empty() && std::hypot(p.x() - drawn_.back().x(), p.y() - drawn_.back().y()) < kMinStep)
            continue;
        drawn_.push_back(p);
        source_.push_back(i);
    }
    // The line ends at its last point exactly.
    if (n > 0 && (source_.empty() || source_.back() != n - 1)) {
        drawn_.push_back(map.map(QPointF(points_[n - 1].x, points_[n - 1].y)));
        source_.push_back(n - 1);
        hasTail_ = true;
    }
    if (kept != before || drawn_.size() != before) {
        // A continuous line's last kept segment changes its end join; a discrete one keeps its pairs.
        const std::size_t first = continuous ? (kept >= 2 ? kept - 2 : 0) : kept / 2;
        dirtySegment_ = std::min(dirtySegment_, first);
    }
    if (dirtySegment_ != std::numeric_limits<std::size_t>::max()) update();
}

QSGNode* ScreenLineItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QSGNode* root = old ? old : new QSGNode;
    if (dirtySegment_ == std::numeric_limits<std::size_t>::max()) return root;
    const std::size_t segments = SegmentCount();
    const std::size_t chunks = (segments + kChunkSegments - 1) / kChunkSegments;
    while (static_cast<std::size_t>(root->childCount()) > chunks) {
        QSGNode* last = root->lastChild();
        root->removeChildNode(last);
        delete last;
    }
    const std::size_t firstChunk = std::min(dirtySegment_ / kChunkSegments, static_cast<std::size_t>(root->childCount()));
    while (static_cast<std::size_t>(root->childCount()) < chunks) root->appendChildNode(ColoredTrianglesNode(nullptr));

    const std::size_t n = drawn_.size();
    const float a = static_cast<float>(drawnColor_.alphaF());
    const auto r = static_cast<uchar>(std::lround(drawnColor_.red() * a));
    const auto gr = static_cast<uchar>(std::lround(drawnColor_.green() * a));
    const auto b = static_cast<uchar>(std::lround(drawnColor_.blue() * a));
    const auto al = static_cast<uchar>(drawnColor_.alpha());
    const float half = std::max(0.0f, drawnWidth_ / 2.0f - kFeather / 2.0f);
    const float outer = half + kFeather;
    const bool continuous = type_ == fs::LineType::Continuous;

    // The offset direction at point i of a continuous line: the mitre of its two segments.
    auto offsetAt = [&](std::size_t i, QPointF segmentNormal, double& scale) {
        scale = 1.0;
        if (!continuous || n < 3 || i == 0 || i + 1 == n) return segmentNormal;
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

    std::size_t rebuilt = 0;
    QSGNode* child = root->firstChild();
    for (std::size_t c = 0; c < firstChunk && child; ++c) child = child->nextSibling();
    for (std::size_t c = firstChunk; c < chunks && child; ++c, child = child->nextSibling()) {
        auto* node = static_cast<QSGGeometryNode*>(child);
        const std::size_t s0 = c * kChunkSegments, s1 = std::min(segments, s0 + kChunkSegments);
        // Four vertices per segment end: outer and inner edge on each side; three quads per segment.
        QSGGeometry* g = node->geometry();
        g->allocate(static_cast<int>((s1 - s0) * 8), static_cast<int>((s1 - s0) * 18));
        auto* v = g->vertexDataAsColoredPoint2D();
        auto* idx = g->indexDataAsUInt();
        std::size_t vi = 0, ii = 0;
        for (std::size_t s = s0; s < s1; ++s) {
            const std::size_t i0 = continuous ? s : 2 * s, i1 = i0 + 1;
            const QPointF p0 = drawn_[i0], p1 = drawn_[i1];
            const QPointF nrm = Normal(p1 - p0);
            const std::size_t base = vi;
            for (const std::size_t i : {i0, i1}) {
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
                const auto sb = static_cast<quint32>(base);
                const quint32 a0 = sb + q, a1 = sb + q + 1, b0 = sb + 4 + q, b1 = sb + 4 + q + 1;
                idx[ii++] = a0;
                idx[ii++] = a1;
                idx[ii++] = b0;
                idx[ii++] = a1;
                idx[ii++] = b1;
                idx[ii++] = b0;
            }
        }
        rebuilt += s1 - s0;
        node->markDirty(QSGNode::DirtyGeometry);
    }
    lastRebuilt_ = rebuilt;
    dirtySegment_ = std::numeric_limits<std::size_t>::max();
    return root;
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
