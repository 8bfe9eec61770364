/*
 * Draws a grid of coloured cells in a single scene graph node. Clone() hands a new GridCell to its
 * caller, who owns it, while the grid keeps a plain pointer; the order of these pointers decides
 * each cell's place. Changes to a cell or to the layout end in CellChanged(), which sets dirty_
 * and asks for a repaint, and updatePaintNode() then rebuilds a painted picture for the software
 * adaptation or a set of quads otherwise. Cell and grid may be destroyed in either order, as each
 * one's destructor detaches it from the other.
 */
#include "qt/cell_grid_item.h"

#include <algorithm>
#include <cmath>

#include "qt/colored_triangles_node.h"
#include "qt/painter_node.h"

namespace fsqt {

namespace {

// The cells as the software adaptation paints them: each visible one a rectangle in its place, as
// the triangles draw it (the grid's gap between neighbours, scaled about its centre).
PainterNode::Picture CellPicture(const std::vector<GridCell*>& cells, int columns, double gap, double width, double height) {
    PainterNode::Picture picture;
    const int n = static_cast<int>(cells.size());
    // Rounds up, so a part-filled last row counts: 10 cells in 4 columns give 13 / 4 = 3 rows. It
    // needs at least one column, which setColumns() ensures.
    const int rows = (n + columns - 1) / columns;
    const double cw = columns > 0 ? width / columns : 0.0;
    const double ch = rows > 0 ? height / rows : 0.0;
    for (int i = 0; i < n; ++i) {
        const GridCell& c = *cells[static_cast<std::size_t>(i)];
        const footstation::Color color = c.GetColor();
        if (!c.Visible() || color.a <= 0.0f || c.LocalScale() <= 0.0f) continue;
        // Whole-number remainder and division give column and row. With 4 columns of 50 by 40,
        // cell 5 is in column 1, row 1, and its centre is at (75, 60).
        const double cx = (i % columns + 0.5) * cw, cy = (i / columns + 0.5) * ch;
        // Half sizes, so that scaling keeps the centre: width 50 with gap 4 gives 23, or 11.5 at
        // scale 0.5. A gap wider than the cell gives 0, not a negative size.
        const double hw = std::max(0.0, (cw - gap) / 2.0) * c.LocalScale(), hh = std::max(0.0, (ch - gap) / 2.0) * c.LocalScale();
        const auto unit = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
        // QColor takes plain alpha, so the colour is not premultiplied here as it is for the
        // vertices.
        picture.fills.push_back({QRectF(cx - hw, cy - hh, 2.0 * hw, 2.0 * hh),
                                 QColor::fromRgbF(unit(color.r), unit(color.g), unit(color.b), unit(color.a))});
    }
    return picture;
}

}  // namespace

GridCell::~GridCell() {
    // The grid's plain pointer has to go before the cell does. The cells after it then move up one
    // place.
    if (grid_) grid_->CellGone(this);
}

void GridCell::SetColor(const footstation::Color& color) {
    if (color == color_) return;
    color_ = color;
    if (grid_) grid_->CellChanged();
}

void GridCell::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (grid_) grid_->CellChanged();
}

void GridCell::SetLocalScale(float scale) {
    if (scale == scale_) return;
    scale_ = scale;
    if (grid_) grid_->CellChanged();
}

// Without this flag Qt Quick does not call updatePaintNode() for the item.
CellGridItem::CellGridItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

CellGridItem::~CellGridItem() {
    // Cells that outlive the grid (owned by a component) forget it.
    for (GridCell* c : cells_) c->grid_ = nullptr;
}

void CellGridItem::setColumns(int c) {
    // Zero or negative input becomes 1, because the row count and the cell places divide by
    // columns_.
    c = std::max(1, c);
    if (c == columns_) return;
    columns_ = c;
    CellChanged();
    emit layoutChanged();
}

void CellGridItem::setGap(qreal g) {
    if (g == gap_) return;
    gap_ = g;
    CellChanged();
    emit layoutChanged();
}

void CellGridItem::setColor(const QColor& c) {
    if (c == look_) return;
    // The look is given to cells made by later Clone() calls. Existing cells keep their colours,
    // so no repaint is asked for.
    look_ = c;
    emit colorChanged();
}

QColor CellGridItem::cellColor(int index) const {
    // An index out of range gives an invalid QColor.
    if (index < 0 || index >= count()) return {};
    const footstation::Color& c = cells_[static_cast<std::size_t>(index)]->color_;
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

std::unique_ptr<footstation::CellImage> CellGridItem::Clone() {
    const footstation::Color look{look_.redF(), look_.greenF(), look_.blueF(), look_.alphaF()};
    auto cell = std::make_unique<GridCell>(this, look);
    cells_.push_back(cell.get());
    CellChanged();
    emit countChanged();
    return cell;
}

void CellGridItem::CellChanged() {
    // Many changes between two frames make one repaint: dirty_ stays set until updatePaintNode()
    // clears it.
    if (dirty_) return;
    dirty_ = true;
    update();
}

void CellGridItem::CellGone(GridCell* cell) {
    cells_.erase(std::remove(cells_.begin(), cells_.end(), cell), cells_.end());
    CellChanged();
    emit countChanged();
}

void CellGridItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Cells are placed in the item's own coordinates, so a mere move leaves them valid.
    if (newGeometry.size() != oldGeometry.size()) CellChanged();
}

QSGNode* CellGridItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // Qt Quick calls this while the GUI thread is blocked, so the cells can be read here without a
    // lock.
    if (PainterNode* painter = PainterNode::ForSoftware(this, old)) {
        // A newly made painter node has no picture yet and needs one even if no cell has changed.
        if (dirty_ || !old) painter->SetPicture(CellPicture(cells_, columns_, gap_, width(), height()));
        dirty_ = false;
        return painter;
    }
    QSGGeometryNode* node = ColoredTrianglesNode(old);
    if (!dirty_) return node;
    dirty_ = false;

    const int n = count();
    const int rows = (n + columns_ - 1) / columns_;
    const double cw = columns_ > 0 ? width() / columns_ : 0.0;
    const double ch = rows > 0 ? height() / rows : 0.0;
    auto shown = [](const GridCell& c) { return c.visible_ && c.color_.a > 0.0f && c.scale_ > 0.0f; };
    // Counted first because the buffers are sized before they are filled. Both passes use the same
    // test, so the fill ends exactly at this count.
    const auto visible = static_cast<int>(
        std::count_if(cells_.begin(), cells_.end(), [&](const GridCell* c) { return shown(*c); }));
    QSGGeometry* g = node->geometry();
    // Never an empty geometry: Qt Quick's batch renderer does not take up a node whose geometry
    // was empty when it was batched, until something else rebuilds the batches (a still screen
    // would never show the cells). With no cell shown, one quad of no area and no colour.
    const int quads = std::max(visible, 1);
    g->allocate(quads * 4, quads * 6);
    auto* v = g->vertexDataAsColoredPoint2D();
    auto* idx = g->indexDataAsUInt();
    if (visible == 0) {
        for (int k = 0; k < 4; ++k) v[k].set(0.0f, 0.0f, 0, 0, 0, 0);
        const quint32 degenerate[6] = {0, 1, 2, 1, 3, 2};
        std::copy(degenerate, degenerate + 6, idx);
    }
    int drawn = 0;
    for (int i = 0; i < n; ++i) {
        const GridCell& c = *cells_[static_cast<std::size_t>(i)];
        if (!shown(c)) continue;
        const double cx = (i % columns_ + 0.5) * cw, cy = (i / columns_ + 0.5) * ch;
        const double hw = std::max(0.0, (cw - gap_) / 2.0) * c.scale_, hh = std::max(0.0, (ch - gap_) / 2.0) * c.scale_;
        const float a = std::clamp(c.color_.a, 0.0f, 1.0f);
        // Premultiplied, as the vertex-colour material expects.
        const auto ch8 = [a](float x) { return static_cast<uchar>(std::lround(std::clamp(x, 0.0f, 1.0f) * a * 255.0f)); };
        // Half-transparent full red gives lround(1.0 * 0.5 * 255) = 128, the same value as its
        // alpha.
        const uchar r = ch8(c.color_.r), gr = ch8(c.color_.g), b = ch8(c.color_.b);
        const auto al = static_cast<uchar>(std::lround(a * 255.0f));
        const auto x0 = static_cast<float>(cx - hw), x1 = static_cast<float>(cx + hw);
        const auto y0 = static_cast<float>(cy - hh), y1 = static_cast<float>(cy + hh);
        // Counts drawn cells, not grid places, so hidden cells leave no hole in the buffers. The
        // third drawn cell uses vertices 8 to 11 and indices from 12 on.
        const auto base = static_cast<quint32>(drawn * 4);
        v[drawn * 4 + 0].set(x0, y0, r, gr, b, al);
        v[drawn * 4 + 1].set(x1, y0, r, gr, b, al);
        v[drawn * 4 + 2].set(x0, y1, r, gr, b, al);
        v[drawn * 4 + 3].set(x1, y1, r, gr, b, al);
        quint32* q = idx + drawn * 6;
        // Two triangles share the diagonal from top right to bottom left; for base 8 the indices
        // are 8, 9, 10 and 9, 11, 10.
        q[0] = base;
        q[1] = base + 1;
        q[2] = base + 2;
        q[3] = base + 1;
        q[4] = base + 3;
        q[5] = base + 2;
        ++drawn;
    }
    // Tells the renderer that the buffers were rewritten; without it the old contents could stay
    // on screen.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

}  // namespace fsqt
