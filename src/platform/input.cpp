/*
 * Keeps one set of scripted input, tagged in stateFrame_ with the frame it is meant for. Setters
 * of touches and axes first age that set to the coming frame, FrameCount() + 1, while readers of
 * them age it to the present frame, so several writes before one frame add up. Buttons, keys and
 * the mouse position stay outside this aging.
 */
#include "platform/input.h"

#include <algorithm>

#include "core/frame_loop.h"

namespace footstation {

// Const because readers trigger it, hence the mutable members. A touch pressed while the count is
// 7 is tagged 8, survives reads in frame 8 as it is, and turns stationary at the first read in
// frame 9. Skipping several frames needs just one pass, as a second would change nothing.
void HeadlessInput::AgeTo(std::int64_t frame) const {
    if (frame <= stateFrame_) return;
    stateFrame_ = frame;
    // Must come before the loop, which would turn ended touches into stationary ones that never
    // leave.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0.0f, 0.0f};
    }
    axes_.clear();
}

void HeadlessInput::PrepareWrite() { AgeTo(loop_.FrameCount() + 1); }

Touch* HeadlessInput::Find(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void HeadlessInput::PressTouch(int fingerId, glm::vec2 position) {
    PrepareWrite();
    if (Touch* t = Find(fingerId)) {
        *t = {fingerId, position, {0.0f, 0.0f}, TouchPhase::Began};
        return;
    }
    touches_.push_back({fingerId, position, {0.0f, 0.0f}, TouchPhase::Began});
}

void HeadlessInput::MoveTouchTo(int fingerId, glm::vec2 position) {
    PrepareWrite();
    Touch* t = Find(fingerId);
    if (!t) return;
    // Movement adds up within a frame: moves from 10 to 15 and then to 18 report 8.
    t->deltaPosition += position - t->position;
    t->position = position;
    // A touch that begins and moves before the same frame still reads as Began, so its start is
    // not lost.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void HeadlessInput::MoveTouchBy(int fingerId, glm::vec2 delta) {
    PrepareWrite();
    if (Touch* t = Find(fingerId)) MoveTouchTo(fingerId, t->position + delta);
}

void HeadlessInput::ReleaseTouch(int fingerId) {
    PrepareWrite();
    if (Touch* t = Find(fingerId)) t->phase = TouchPhase::Ended;
}

void HeadlessInput::ReleaseAllTouches() {
    PrepareWrite();
    for (Touch& t : touches_) t.phase = TouchPhase::Ended;
}

void HeadlessInput::SetMouseButton(int button, bool held) {
    if (button >= 0 && button < static_cast<int>(mouseButtons_.size())) mouseButtons_[static_cast<std::size_t>(button)] = held;
}

void HeadlessInput::SetMousePosition(glm::vec2 position) { mousePosition_ = position; }

void HeadlessInput::SetAxis(const std::string& name, float value) {
    PrepareWrite();
    axes_[name] = value;
}

void HeadlessInput::AddAxis(const std::string& name, float delta) {
    PrepareWrite();
    axes_[name] += delta;
}

void HeadlessInput::SetKey(KeyCode key, bool held) { keys_[static_cast<std::size_t>(key)] = held; }

int HeadlessInput::TouchCount() const {
    AgeTo(loop_.FrameCount());
    return static_cast<int>(touches_.size());
}

Touch HeadlessInput::GetTouch(int index) const {
    AgeTo(loop_.FrameCount());
    // An index out of range yields a default Touch, whose phase is Began.
    if (index < 0 || index >= static_cast<int>(touches_.size())) return {};
    return touches_[static_cast<std::size_t>(index)];
}

bool HeadlessInput::GetMouseButton(int button) const {
    return button >= 0 && button < static_cast<int>(mouseButtons_.size()) && mouseButtons_[static_cast<std::size_t>(button)];
}

glm::vec3 HeadlessInput::MousePosition() const { return {mousePosition_.x, mousePosition_.y, 0.0f}; }

float HeadlessInput::GetAxis(std::string_view name) const {
    AgeTo(loop_.FrameCount());
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool HeadlessInput::GetKey(KeyCode key) const { return keys_[static_cast<std::size_t>(key)]; }

}  // namespace footstation
