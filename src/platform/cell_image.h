#pragma once
// The pressure image's cells: an image element with a colour, and the template a view copies for
// each cell. The host places a template's copies as children of the view's grid, where the grid's
// layout puts them (a copy keeps no position of its own); a copy starts with the template's look.

#include <memory>
#include <string>

#include "platform/color_gradient.h"

namespace footstation {

class CellImage {
public:
    virtual ~CellImage() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(const Color& color) = 0;
    virtual const std::string& Name() const = 0;
    virtual void SetName(std::string name) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual float LocalScale() const = 0;
    virtual void SetLocalScale(float scale) = 0;
};

class CellImageTemplate {
public:
    virtual ~CellImageTemplate() = default;
    // A new copy, appended to the grid after the copies made before. The caller owns it; destroying
    // it removes the copy from the grid.
    virtual std::unique_ptr<CellImage> Clone() = 0;
};

class HeadlessCellImage final : public CellImage {
public:
    Color GetColor() const override { return color_; }
    void SetColor(const Color& color) override { color_ = color; }
    const std::string& Name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override { visible_ = visible; }
    float LocalScale() const override { return scale_; }
    void SetLocalScale(float scale) override { scale_ = scale; }

private:
    Color color_;
    std::string name_;
    bool visible_ = true;
    float scale_ = 1.0f;
};

// A template with a look of its own (usually hidden, as a template in a scene is); counts copies.
class HeadlessCellImageTemplate final : public CellImageTemplate {
public:
    HeadlessCellImage look;
    int clones = 0;

    HeadlessCellImageTemplate() { look.SetVisible(false); }
    std::unique_ptr<CellImage> Clone() override {
        ++clones;
        return std::make_unique<HeadlessCellImage>(look);
    }
};

}  // namespace footstation
