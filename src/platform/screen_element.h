#pragma once
// What a component needs of an element on the screen: its anchored position in its parent panel
// (panel units), its world position, and whether it is shown. The host decides what a panel is;
// the headless element below models one as an origin and a scale, so that
// world position = panel origin + anchored position × panel scale.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace footstation {

class ScreenElement {
public:
    virtual ~ScreenElement() = default;
    virtual glm::vec2 AnchoredPosition() const = 0;
    virtual void SetAnchoredPosition(glm::vec2 position) = 0;
    virtual glm::vec3 WorldPosition() const = 0;
    virtual void SetWorldPosition(glm::vec3 position) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    // Position relative to the parent's reference point, in panel units. In a layout whose
    // elements are anchored at their parent's reference point (the headless one) it is the
    // anchored position.
    virtual glm::vec3 LocalPosition() const {
        const glm::vec2 a = AnchoredPosition();
        return {a.x, a.y, 0.0f};
    }
    // The element's up direction in the world (unit length); straight up for an unrotated one.
    virtual glm::vec3 Up() const { return {0.0f, 1.0f, 0.0f}; }
};

struct HeadlessPanel {
    glm::vec3 origin{0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f, 1.0f, 1.0f};
};

class HeadlessScreenElement final : public ScreenElement {
public:
    explicit HeadlessScreenElement(const HeadlessPanel* panel = nullptr) : panel_(panel) {}

    glm::vec2 AnchoredPosition() const override { return anchored_; }
    void SetAnchoredPosition(glm::vec2 position) override { anchored_ = position; }
    glm::vec3 WorldPosition() const override {
        const HeadlessPanel p = panel_ ? *panel_ : HeadlessPanel{};
        return {p.origin.x + anchored_.x * p.scale.x, p.origin.y + anchored_.y * p.scale.y, p.origin.z + z_ * p.scale.z};
    }
    void SetWorldPosition(glm::vec3 position) override {
        const HeadlessPanel p = panel_ ? *panel_ : HeadlessPanel{};
        anchored_ = {(position.x - p.origin.x) / p.scale.x, (position.y - p.origin.y) / p.scale.y};
        z_ = (position.z - p.origin.z) / p.scale.z;
    }
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override { visible_ = visible; }

private:
    const HeadlessPanel* panel_;
    glm::vec2 anchored_{0.0f, 0.0f};
    float z_ = 0.0f;
    bool visible_ = true;
};

}  // namespace footstation
