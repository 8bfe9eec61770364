#pragma once
// Screen-space polylines on Qt Quick. A LineLayer is the host's line drawing: an item of the scene
// (usually covering the part of the screen the lines cross) that makes ScreenLineItems as its
// children. A line's points are world positions (reference-canvas units, y up) and its width is
// in the same units, so a line keeps its place and weight when the window is resized.
//
// A line is one scene-graph node with one indexed triangle list: a core of the line's width with
// a one-pixel feathered edge (smooth without multisampling), mitred joins for a continuous line.
// Redrawing rebuilds only that node, so lines of thousands of points stay cheap.

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

#include "platform/screen_polyline.h"
#include "qt/screen_element_item.h"

namespace fsqt {

class ScreenLineItem : public ScreenElementItem, public fs::ScreenPolyline {
    Q_OBJECT
    QML_ANONYMOUS

public:
    ScreenLineItem(QQuickItem* parent, std::string name, std::vector<glm::vec2> points, const fs::Texture* texture,
                   float width, fs::LineType type);

    const std::string& Name() const override { return name_; }
    const std::vector<glm::vec2>& Points() const override { return points_; }
    void SetPoints(std::vector<glm::vec2> points) override { points_ = std::move(points); }
    float Width() const override { return width_; }
    void SetWidth(float width) override { width_ = width; }
    fs::Color32 Color() const override { return color_; }
    void SetColor(fs::Color32 color) override { color_ = color; }
    const fs::Texture* LineTexture() const override { return texture_; }
    void SetLineTexture(const fs::Texture* texture) override { texture_ = texture; }
    float TextureScale() const override { return textureScale_; }
    void SetTextureScale(float scale) override { textureScale_ = scale; }
    fs::LineType Type() const override { return type_; }
    fs::ScreenElement* ScreenObject() override { return this; }
    void Draw() override;

    // The drawn points in this item's own coordinates (tests look at them).
    const std::vector<QPointF>& DrawnPoints() const { return drawn_; }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    std::string name_;
    std::vector<glm::vec2> points_;
    const fs::Texture* texture_;
    float width_;
    fs::LineType type_;
    fs::Color32 color_;
    float textureScale_ = 1.0f;

    // What the render thread draws: filled in Draw() on the GUI thread.
    std::vector<QPointF> drawn_;
    float drawnWidth_ = 0.0f;
    QColor drawnColor_;
    bool geometryDirty_ = false;
};

class LineLayer : public QQuickItem, public fs::LineDrawing {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LineLayer(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

    std::unique_ptr<fs::ScreenPolyline> MakeLine(std::string name, std::vector<glm::vec2> points,
                                                 const fs::Texture* texture, float width, fs::LineType type) override;
    // The lines made so far that still exist, by name (the scene and the tests look them up).
    Q_INVOKABLE QQuickItem* line(const QString& name) const;
};

}  // namespace fsqt
