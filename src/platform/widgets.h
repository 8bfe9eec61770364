#pragma once
// Plain UI widgets the components write to: a slider (value with change notification) and a text.
// The headless forms hold the value; the host's forms show it.

#include <functional>
#include <limits>
#include <string>

namespace footstation {

class Slider {
public:
    virtual ~Slider() = default;
    virtual float Value() const = 0;
    // Sets the value, limited to the slider's range; notifies when it changed.
    virtual void SetValue(float value) = 0;
    // The range; the scene sets it. Unlimited by default.
    float minValue = std::numeric_limits<float>::lowest();
    float maxValue = std::numeric_limits<float>::max();
    std::function<void(float)> onValueChanged;
};

class HeadlessSlider final : public Slider {
public:
    HeadlessSlider() = default;
    HeadlessSlider(float min, float max) {
        minValue = min;
        maxValue = max;
    }
    float Value() const override { return value_; }
    void SetValue(float value) override {
        if (value < minValue) value = minValue;
        if (value > maxValue) value = maxValue;
        if (value == value_) return;
        value_ = value;
        if (onValueChanged) onValueChanged(value_);
    }

private:
    float value_ = 0.0f;
};

class Text {
public:
    virtual ~Text() = default;
    virtual const std::string& GetText() const = 0;
    virtual void SetText(std::string text) = 0;
};

class HeadlessText final : public Text {
public:
    const std::string& GetText() const override { return text_; }
    void SetText(std::string text) override { text_ = std::move(text); }

private:
    std::string text_;
};

}  // namespace footstation
