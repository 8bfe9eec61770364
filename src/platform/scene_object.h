#pragma once
// An object of the scene that can be shown and hidden (a 3D view's root, a panel of the enlarged
// view). The headless form only keeps the flag.

namespace footstation {

class SceneObject {
public:
    virtual ~SceneObject() = default;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
};

class HeadlessSceneObject final : public SceneObject {
public:
    explicit HeadlessSceneObject(bool visible = true) : visible_(visible) {}
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override { visible_ = visible; }

private:
    bool visible_;
};

}  // namespace footstation
