#pragma once
// A screen-space polyline drawn over the user interface: a named line through 2D points (world
// positions of the user interface, x and y), with a width in screen units, an 8-bit RGBA colour,
// an optional texture repeated along the line by the texture scale, and a screen object whose
// visibility shows or hides it. Changing the points does not redraw the line: Draw() does, so a
// component can set several properties and redraw once.
//
// Lines are made by the host's line drawing (LineDrawing below); the headless forms keep
// everything in memory for tests, tools and a screenless station.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/screen_element.h"
#include "platform/texture.h"

namespace footstation {

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
};

enum class LineType {
    Continuous,  // one line through all points
    Discrete,    // separate segments between point pairs
};

class ScreenPolyline {
public:
    virtual ~ScreenPolyline() = default;

    virtual const std::string& Name() const = 0;
    virtual const std::vector<glm::vec2>& Points() const = 0;
    virtual void SetPoints(std::vector<glm::vec2> points) = 0;
    // Adds points after the present ones: a line that grows (a trail) need not be handed over
    // whole each frame, and a host may extend its drawing rather than rebuild it.
    virtual void AppendPoints(std::span<const glm::vec2> points) {
        std::vector<glm::vec2> all = Points();
        all.insert(all.end(), points.begin(), points.end());
        SetPoints(std::move(all));
    }
    // Keeps the first `count` points (all when there are fewer): a trail that goes back in time
    // is a prefix of what it was, so a host may drop the end of its drawing rather than rebuild it.
    virtual void TruncatePoints(std::size_t count) {
        if (count >= Points().size()) return;
        std::vector<glm::vec2> kept(Points().begin(), Points().begin() + static_cast<std::ptrdiff_t>(count));
        SetPoints(std::move(kept));
    }
    virtual float Width() const = 0;
    virtual void SetWidth(float width) = 0;
    virtual Color32 Color() const = 0;
    virtual void SetColor(Color32 color) = 0;
    virtual const Texture* LineTexture() const = 0;
    virtual void SetLineTexture(const Texture* texture) = 0;
    virtual float TextureScale() const = 0;
    virtual void SetTextureScale(float scale) = 0;
    virtual LineType Type() const = 0;
    // The object on the screen that shows the line (its visibility shows and hides the line); may
    // be null when the host has not placed the line on a screen.
    virtual ScreenElement* ScreenObject() = 0;
    // Redraws the line with its present points and properties.
    virtual void Draw() = 0;
};

// The host's line drawing: makes the lines (a small interface so that components do not depend on
// how the host draws).
class LineDrawing {
public:
    virtual ~LineDrawing() = default;
    virtual std::unique_ptr<ScreenPolyline> MakeLine(std::string name, std::vector<glm::vec2> points,
                                                     const Texture* texture, float width, LineType type) = 0;
};

class HeadlessScreenPolyline final : public ScreenPolyline {
public:
    HeadlessScreenPolyline(std::string name, std::vector<glm::vec2> points, const Texture* texture, float width,
                           LineType type)
        : name_(std::move(name)), points_(std::move(points)), texture_(texture), width_(width), type_(type) {}

    const std::string& Name() const override { return name_; }
    const std::vector<glm::vec2>& Points() const override { return points_; }
    void SetPoints(std::vector<glm::vec2> points) override {
        points_ = std::move(points);
        unchanged_ = 0;
    }
    void AppendPoints(std::span<const glm::vec2> points) override { points_.insert(points_.end(), points.begin(), points.end()); }
    void TruncatePoints(std::size_t count) override {
        if (count >= points_.size()) return;
        points_.resize(count);
        unchanged_ = std::min(unchanged_, count);
    }
    float Width() const override { return width_; }
    void SetWidth(float width) override { width_ = width; }
    Color32 Color() const override { return color_; }
    void SetColor(Color32 color) override { color_ = color; }
    const Texture* LineTexture() const override { return texture_; }
    void SetLineTexture(const Texture* texture) override { texture_ = texture; }
    float TextureScale() const override { return textureScale_; }
    void SetTextureScale(float scale) override { textureScale_ = scale; }
    LineType Type() const override { return type_; }
    ScreenElement* ScreenObject() override { return &object_; }
    void Draw() override {
        // Only the points after the unchanged prefix are copied into the drawn copy.
        drawnPoints_.resize(std::min(unchanged_, drawnPoints_.size()));
        drawnPoints_.insert(drawnPoints_.end(), points_.begin() + static_cast<std::ptrdiff_t>(drawnPoints_.size()),
                            points_.end());
        unchanged_ = points_.size();
        ++drawCount_;
    }

    // What the last Draw() showed, and how often the line was drawn.
    const std::vector<glm::vec2>& DrawnPoints() const { return drawnPoints_; }
    int DrawCount() const { return drawCount_; }

private:
    std::string name_;
    std::vector<glm::vec2> points_;
    std::vector<glm::vec2> drawnPoints_;
    std::size_t unchanged_ = 0;  // leading points the same as at the last Draw()
    const Texture* texture_;
    float width_;
    LineType type_;
    Color32 color_;
    float textureScale_ = 1.0f;
    HeadlessScreenElement object_;
    int drawCount_ = 0;
};

// Makes headless lines and remembers the last one made (tests look at it).
class HeadlessLineDrawing final : public LineDrawing {
public:
    std::unique_ptr<ScreenPolyline> MakeLine(std::string name, std::vector<glm::vec2> points, const Texture* texture,
                                             float width, LineType type) override {
        auto line = std::make_unique<HeadlessScreenPolyline>(std::move(name), std::move(points), texture, width, type);
        last = line.get();
        ++made;
        return line;
    }
    HeadlessScreenPolyline* last = nullptr;
    int made = 0;
};

}  // namespace footstation
