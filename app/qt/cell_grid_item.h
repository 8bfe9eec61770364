#pragma once
// The pressure image's cells on Qt Quick. A CellGrid is a cell template: each copy it makes is one
// coloured cell that the grid lays out row by row, `columns` to a row, in the order the copies were
// made. The grid draws all its cells as one scene-graph node (one vertex-coloured triangle list),
// so colouring 1024 cells in a frame costs one node update, not 1024 item updates.
//
// A cell's name, visibility and local scale are kept as the station sets them: a hidden cell is
// not drawn, a scaled one is drawn scaled about its centre. A copy starts with the template's
// look (`color`, visible, scale 1).

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

#include "platform/cell_image.h"

namespace fsqt {

class CellGridItem;

class GridCell final : public footstation::CellImage {
public:
    GridCell(CellGridItem* grid, footstation::Color color) : grid_(grid), color_(color) {}
    ~GridCell() override;

    footstation::Color GetColor() const override { return color_; }
    void SetColor(const footstation::Color& color) override;
    const std::string& Name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override;
    float LocalScale() const override { return scale_; }
    void SetLocalScale(float scale) override;

private:
    friend class CellGridItem;
    CellGridItem* grid_;
    footstation::Color color_;
    std::string name_;
    bool visible_ = true;
    float scale_ = 1.0f;
};

class CellGridItem : public QQuickItem, public footstation::CellImageTemplate {
    Q_OBJECT
    QML_NAMED_ELEMENT(CellGrid)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY layoutChanged)
    Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY layoutChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit CellGridItem(QQuickItem* parent = nullptr);
    ~CellGridItem() override;

    int columns() const { return columns_; }
    void setColumns(int c);
    qreal gap() const { return gap_; }
    void setGap(qreal g);
    QColor color() const { return look_; }
    void setColor(const QColor& c);
    int count() const { return static_cast<int>(cells_.size()); }

    // The present colour of cell `index` (tests and the scene's read-outs).
    Q_INVOKABLE QColor cellColor(int index) const;

    std::unique_ptr<footstation::CellImage> Clone() override;

    // Called by the cells.
    void CellChanged();
    void CellGone(GridCell* cell);

signals:
    void layoutChanged();
    void colorChanged();
    void countChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    std::vector<GridCell*> cells_;
    int columns_ = 32;
    qreal gap_ = 1.0;
    QColor look_{Qt::transparent};
    bool dirty_ = true;
};

}  // namespace fsqt
