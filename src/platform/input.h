#pragma once
// Touch, mouse and keyboard as the frame loop sees them in the present frame. Screen positions are
// in pixels from the bottom-left corner; "movement" is since the previous frame.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace footstation {

class FrameLoop;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f, 0.0f};       // pixels
    glm::vec2 deltaPosition{0.0f, 0.0f};  // pixels moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { LeftControl, RightControl };

class Input {
public:
    virtual ~Input() = default;
    virtual int TouchCount() const = 0;
    // Touch `index` (0 … TouchCount() − 1), oldest first.
    virtual Touch GetTouch(int index) const = 0;
    // Button 0 primary, 1 secondary, 2 middle: held in this frame.
    virtual bool GetMouseButton(int button) const = 0;
    virtual glm::vec3 MousePosition() const = 0;  // pixels; z is 0
    // "Mouse X" and "Mouse Y": pointer motion this frame; "Mouse ScrollWheel": wheel motion this
    // frame (positive away from the operator). Other names read 0.
    virtual float GetAxis(std::string_view name) const = 0;
    virtual bool GetKey(KeyCode key) const = 0;
};

// Input scripted by a test or a tool, or fed by a host's pointer events, frame by frame on a frame
// loop. What is set between two frames is what the next frame sees; in the frame after that,
// touches that began or moved are stationary with no movement, ended touches are gone and the
// motion axes read 0 unless set anew. Buttons, keys and the mouse position stay until changed.
class HeadlessInput final : public Input {
public:
    explicit HeadlessInput(const FrameLoop& loop) : loop_(loop) {}

    // Touches, by finger id.
    void PressTouch(int fingerId, glm::vec2 position);
    void MoveTouchTo(int fingerId, glm::vec2 position);
    void MoveTouchBy(int fingerId, glm::vec2 delta);
    void ReleaseTouch(int fingerId);
    void ReleaseAllTouches();

    void SetMouseButton(int button, bool held);
    void SetMousePosition(glm::vec2 position);
    void SetAxis(const std::string& name, float value);
    // Adds to what the next frame reads (several pointer events before one frame add up).
    void AddAxis(const std::string& name, float delta);
    void SetKey(KeyCode key, bool held);

    int TouchCount() const override;
    Touch GetTouch(int index) const override;
    bool GetMouseButton(int button) const override;
    glm::vec3 MousePosition() const override;
    float GetAxis(std::string_view name) const override;
    bool GetKey(KeyCode key) const override;

private:
    // Brings the state to the frame `frame`: one frame later than it was set, it ages.
    void AgeTo(std::int64_t frame) const;
    void PrepareWrite();
    Touch* Find(int fingerId);

    const FrameLoop& loop_;
    mutable std::vector<Touch> touches_;
    mutable std::map<std::string, float, std::less<>> axes_;
    mutable std::int64_t stateFrame_ = 0;  // the frame the state is meant for
    std::array<bool, 3> mouseButtons_{false, false, false};
    glm::vec2 mousePosition_{0.0f, 0.0f};
    std::array<bool, 2> keys_{false, false};
};

}  // namespace footstation
