#include "qt/screen_line_item.h"

#include <algorithm>
#include <cmath>

#include "qt/colored_triangles_node.h"
#include "qt/painter_node.h"

namespace fsqt {
namespace {

// The feathered edge, in device-independent pixels of this item.
constexpr float kFeather = 1.0f;
// The cells a continuous line is drawn by, in device-independent pixels of this item.
constexpr double kCell = 1.0;

}  // namespace

ScreenLineItem::ScreenLineItem(QQuickItem* parent, std::string name, std::vector<glm::vec2> points,
                               const footstation::Texture* texture, float width, footstation::LineType type)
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

void ScreenLineItem::TruncatePoints(std::size_t count) {
    if (count >= points_.size()) return;
    points_.resize(count);
    validPoints_ = std::min(validPoints_, count);
}

std::size_t ScreenLineItem::SegmentCount() const { return drawn_.size() / 2; }

namespace {

// The pixel cell a point of the item lies in, as one key.
std::uint64_t CellOf(QPointF p) {
    const auto x = static_cast<std::int64_t>(std::floor(p.x() / kCell));
    const auto y = static_cast<std::int64_t>(std::floor(p.y() / kCell));
    return (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
}

}  // namespace

void ScreenLineItem::PopSegment() {
    if (cells_.back() != kNoCell) marked_.erase(cells_.back());
    drawn_.pop_back();
    drawn_.pop_back();
    source_.pop_back();
    cells_.pop_back();
}

void ScreenLineItem::PushSegment(QPointF from, QPointF to, std::size_t source, std::uint64_t cell) {
    drawn_.push_back(from);
    drawn_.push_back(to);
    source_.push_back(source);
    cells_.push_back(cell);
    if (cell != kNoCell) marked_.insert(cell);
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
    auto mapped = [&](std::size_t i) { return map.map(QPointF(points_[i].x, points_[i].y)); };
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
    if (valid == n && n == drawnFor_) return;
    drawnFor_ = n;

    // Keep what was drawn of points [0, valid): without the closing segment, and without the
    // segments that end at a point from `valid` on.
    const std::size_t before = SegmentCount();
    if (hasTail_) {
        PopSegment();
        hasTail_ = false;
    }
    while (!source_.empty() && source_.back() >= valid) PopSegment();
    const std::size_t kept = SegmentCount();

    if (type_ == footstation::LineType::Discrete) {
        for (std::size_t i = valid + (valid % 2); i + 1 < n; i += 2) PushSegment(mapped(i), mapped(i + 1), i + 1, kNoCell);
    } else {
        // A continuous line is drawn a pixel cell at a time: a segment from where the line entered
        // one cell to where it enters the next, and only into a cell no segment has reached yet.
        // A trail of an hour's samples piles thousands of points on each pixel; so drawn, its
        // triangles follow the area it covers on the screen, not its number of points. What is
        // drawn of a prefix depends on that prefix alone, so appending and cutting keep it.
        entry_.resize(valid);
        QPointF last = valid > 0 ? mapped(valid - 1) : QPointF();
        QPointF anchor = valid > 0 ? mapped(entry_[valid - 1]) : QPointF();
        for (std::size_t i = valid; i < n; ++i) {
            const QPointF p = mapped(i);
            if (i == 0) {
                entry_.push_back(0);
                anchor = p;
            } else if (CellOf(p) == CellOf(last)) {
                entry_.push_back(entry_.back());
            } else {
                entry_.push_back(static_cast<std::uint32_t>(i));
                if (!marked_.contains(CellOf(p))) PushSegment(anchor, p, i, CellOf(p));
                anchor = p;
            }
            last = p;
        }
        // The line ends at its last point exactly.
        if (n > 0 && (source_.empty() || source_.back() != n - 1)) {
            PushSegment(anchor, last, n - 1, kNoCell);
            hasTail_ = true;
        }
    }
    if (kept != before || SegmentCount() != before) dirtySegment_ = std::min(dirtySegment_, kept);
    if (dirtySegment_ != std::numeric_limits<std::size_t>::max()) update();
}

QSGNode* ScreenLineItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // The software adaptation paints the drawn segments (a copy: it may paint on another thread);
    // its antialiasing stands in for the feathered edge, and a segment shorter than the line is
    // wide is a dot of the width, as below.
    if (PainterNode* painter = PainterNode::ForSoftware(this, old)) {
        if (dirtySegment_ != std::numeric_limits<std::size_t>::max() || !old) {
            const float width = std::max(0.0f, drawnWidth_);
            painter->SetPicture({{}, {PainterNode::Segments(drawn_, drawnColor_, width, width)}});
            lastRebuilt_ = SegmentCount();
            dirtySegment_ = std::numeric_limits<std::size_t>::max();
        }
        return painter;
    }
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

    const float a = static_cast<float>(drawnColor_.alphaF());
    const auto r = static_cast<uchar>(std::lround(drawnColor_.red() * a));
    const auto gr = static_cast<uchar>(std::lround(drawnColor_.green() * a));
    const auto b = static_cast<uchar>(std::lround(drawnColor_.blue() * a));
    const auto al = static_cast<uchar>(drawnColor_.alpha());
    const float half = std::max(0.0f, drawnWidth_ / 2.0f - kFeather / 2.0f);
    const float outer = half + kFeather;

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
            const QPointF p0 = drawn_[2 * s], p1 = drawn_[2 * s + 1];
            // A segment shorter than the line is wide gets the width as its length, so that a
            // step into the next pixel reads as a dot of the line's width.
            const QPointF delta = p1 - p0;
            const double len = std::hypot(delta.x(), delta.y());
            const QPointF along = len > 1e-9 ? delta / len : QPointF(1.0, 0.0);
            const QPointF m(-along.y(), along.x());
            const double extend = std::max(0.0, (drawnWidth_ - len) / 2.0);
            const std::size_t base = vi;
            for (const QPointF p : {p0 - along * extend, p1 + along * extend}) {
                const QPointF inner = m * half, outerOffset = m * outer;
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

std::unique_ptr<footstation::ScreenPolyline> LineLayer::MakeLine(std::string name, std::vector<glm::vec2> points,
                                                        const footstation::Texture* texture, float width, footstation::LineType type) {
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
