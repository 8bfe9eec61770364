#pragma once
// The UI widgets the components write to, as Qt Quick items: a slider (a value limited to its
// range, with change notification both ways) and a text. Each is a screen element too, so the
// scene places it like any other; its look is the QML drawn inside it.

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <string>

#include "platform/widgets.h"
#include "qt/screen_element_item.h"

namespace fsqt {

class SliderElement : public ScreenElementItem, public footstation::Slider {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(qreal from READ from WRITE setFrom NOTIFY rangeChanged)
    Q_PROPERTY(qreal to READ to WRITE setTo NOTIFY rangeChanged)
    // Where the value sits in the range, 0 at `from` and 1 at `to` (for drawing).
    Q_PROPERTY(qreal position READ position NOTIFY valueChanged)

public:
    explicit SliderElement(QQuickItem* parent = nullptr);

    qreal value() const { return value_; }
    void setValue(qreal v) { SetValue(static_cast<float>(v)); }
    qreal from() const { return minValue; }
    qreal to() const { return maxValue; }
    void setFrom(qreal v);
    void setTo(qreal v);
    qreal position() const;

    // footstation::Slider
    float Value() const override { return value_; }
    void SetValue(float value) override;

signals:
    void valueChanged();
    void rangeChanged();

private:
    float value_ = 0.0f;
};

class TextElement : public ScreenElementItem, public footstation::Text {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit TextElement(QQuickItem* parent = nullptr) : ScreenElementItem(parent) {}

    QString text() const { return qtext_; }
    void setText(const QString& t);

    // footstation::Text
    const std::string& GetText() const override { return text_; }
    void SetText(std::string text) override;

signals:
    void textChanged();

private:
    std::string text_;
    QString qtext_;
};

}  // namespace fsqt
