#pragma once
// Screen-space polylines on Qt Quick. A LineLayer is the host's line drawing: an item of the scene
// (usually covering the part of the screen the lines cross) that makes ScreenLineItems as its
// children. A line's points are world positions (reference-canvas units, y up) and its width is
// in the same units, so a line keeps its place and weight when the window is resized.
//
// A line is drawn as segments, each a core of the line's width with a one-pixel feathered edge
// (smooth without multisampling), held in a scene-graph node of chunks, each one indexed triangle
// list of up to kChunkSegments segments. A continuous line is drawn a pixel cell at a time: a
// segment from where the line entered a cell to where it enters the next, only into cells no
// segment has reached yet, so a trail of a hundred thousand points on a small plate draws as a
// few thousand segments. A redraw maps and rebuilds only what changed: points appended after the
// drawn ones (AppendPoints, or SetPoints with the old points as a prefix) touch the last chunk,
// points cut off (TruncatePoints, or SetPoints with a prefix of the old ones) drop segments; what is drawn of a
// prefix of the points is what a line of that prefix alone draws. A change of width, colour or
// placement on the screen redraws everything.

#include <QColor>
#include <QTransform>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <limits>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "platform/screen_polyline.h"
#include "qt/screen_element_item.h"

namespace fsqt {

class ScreenLineItem : public ScreenElementItem, public footstation::ScreenPolyline {
    Q_OBJECT
    QML_ANONYMOUS

public:
    ScreenLineItem(QQuickItem* parent, std::string name, std::vector<glm::vec2> points, const footstation::Texture* texture,
                   float width, footstation::LineType type);

    const std::string& Name() const override { return name_; }
    const std::vector<glm::vec2>& Points() const override { return points_; }
    void SetPoints(std::vector<glm::vec2> points) override;
    void AppendPoints(std::span<const glm::vec2> points) override;
    void TruncatePoints(std::size_t count) override;
    float Width() const override { return width_; }
    void SetWidth(float width) override { width_ = width; }
    footstation::Color32 Color() const override { return color_; }
    void SetColor(footstation::Color32 color) override { color_ = color; }
    const footstation::Texture* LineTexture() const override { return texture_; }
    void SetLineTexture(const footstation::Texture* texture) override { texture_ = texture; }
    float TextureScale() const override { return textureScale_; }
    void SetTextureScale(float scale) override { textureScale_ = scale; }
    footstation::LineType Type() const override { return type_; }
    footstation::ScreenElement* ScreenObject() override { return this; }
    void Draw() override;

    // The drawn segments in this item's own coordinates, two points each, and for each segment the
    // index in Points() of the point it ends at (tests).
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
    const footstation::Texture* texture_;
    float width_;
    footstation::LineType type_;
    footstation::Color32 color_;
    float textureScale_ = 1.0f;

    std::size_t SegmentCount() const;
    void PopSegment();
    void PushSegment(QPointF from, QPointF to, std::size_t source, std::uint64_t cell);
    static constexpr std::uint64_t kNoCell = std::numeric_limits<std::uint64_t>::max();

    // Points of points_ that drawn_ holds mapped, unchanged since (the rest is mapped at Draw()).
    std::size_t validPoints_ = 0;
    // What the render thread draws: filled in Draw() on the GUI thread, two points a segment;
    // source_ holds for each segment the index in points_ of the point it ends at.
    std::vector<QPointF> drawn_;
    std::vector<std::size_t> source_;
    std::vector<std::uint64_t> cells_;       // the cell each segment reached first (or kNoCell)
    std::unordered_set<std::uint64_t> marked_;  // cells reached by a segment
    std::vector<std::uint32_t> entry_;       // per point: where the line entered that point's cell
    bool hasTail_ = false;  // the last segment is there only to end the line at its last point
    std::size_t drawnFor_ = std::numeric_limits<std::size_t>::max();  // points_.size() at the last Draw()
    float drawnWidth_ = 0.0f;
    QColor drawnColor_;
    QTransform drawnMap_;  // world → item, as the drawn points were mapped
    // The first segment whose geometry is out of date (SIZE_MAX: none).
    std::size_t dirtySegment_ = 0;
    std::size_t lastMapped_ = 0;
    std::size_t lastRebuilt_ = 0;
};

class LineLayer : public QQuickItem, public footstation::LineDrawing {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LineLayer(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

    std::unique_ptr<footstation::ScreenPolyline> MakeLine(std::string name, std::vector<glm::vec2> points,
                                                 const footstation::Texture* texture, float width, footstation::LineType type) override;
    // The lines made so far that still exist, by name (the scene and the tests look them up).
    Q_INVOKABLE QQuickItem* line(const QString& name) const;
};

}  // namespace fsqt
