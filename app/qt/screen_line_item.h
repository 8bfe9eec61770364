#pragma once
// Screen-space polylines on Qt Quick. A LineLayer is the host's line drawing: an item of the scene
// (usually covering the part of the screen the lines cross) that makes ScreenLineItems as its
// children. A line's points are world positions (reference-canvas units, y up) and its width is
// in the same units, so a line keeps its place and weight when the window is resized.
//
// A line is a scene-graph node of chunks, each one indexed triangle list of up to kChunkSegments
// segments: a core of the line's width with a one-pixel feathered edge (smooth without
// multisampling), mitred joins for a continuous line. A redraw maps and rebuilds only what
// changed: points appended after the drawn ones (AppendPoints, or SetPoints with the old points as
// a prefix) touch the last chunk, points cut off (SetPoints with a prefix of the old ones) drop
// chunks, so a trail of a hundred thousand points costs per frame what its new points cost. A
// continuous line draws a point only a pixel or more from the one drawn before it (and always its
// last point), so the triangles to render follow the line's length on the screen, not its number
// of points. A change of width, colour or placement on the screen redraws everything.

#include <QColor>
#include <QTransform>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <limits>
#include <memory>
#include <span>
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
    void SetPoints(std::vector<glm::vec2> points) override;
    void AppendPoints(std::span<const glm::vec2> points) override;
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

    // The drawn points in this item's own coordinates, and the index in Points() of each (tests).
    const std::vector<QPointF>& DrawnPoints() const { return drawn_; }
    const std::vector<std::size_t>& DrawnSources() const { return source_; }
    // Points mapped to the screen by the last Draw(), and segments the last scene-graph update
    // rebuilt (tests and benchmarks: both stay small while a long line grows or shrinks).
    std::size_t LastMappedCount() const { return lastMapped_; }
    std::size_t LastRebuiltSegments() const { return lastRebuilt_; }

    static constexpr std::size_t kChunkSegments = 2048;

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

    std::size_t SegmentCount() const;

    // Points of points_ that drawn_ holds mapped, unchanged since (the rest is mapped at Draw()).
    std::size_t validPoints_ = 0;
    // What the render thread draws: filled in Draw() on the GUI thread; source_ holds the index in
    // points_ of each drawn point, hasTail_ whether the last one is there only to close the line.
    std::vector<QPointF> drawn_;
    std::vector<std::size_t> source_;
    bool hasTail_ = false;
    std::size_t drawnFor_ = std::numeric_limits<std::size_t>::max();  // points_.size() at the last Draw()
    float drawnWidth_ = 0.0f;
    QColor drawnColor_;
    QTransform drawnMap_;  // world → item, as the drawn points were mapped
    // The first segment whose geometry is out of date (SIZE_MAX: none).
    std::size_t dirtySegment_ = 0;
    std::size_t lastMapped_ = 0;
    std::size_t lastRebuilt_ = 0;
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
