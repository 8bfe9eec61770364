/*
 * Routes the base button's press and release signals into the plain JPGButton, whose own touch
 * events come back out as this item's signals.
 */
#include "qt/jpg_button_item.h"

namespace fsqt {

JpgButtonItem::JpgButtonItem(QQuickItem* parent) : ButtonElement(parent) {
    jpgButton_.onTouchDown.emplace().AddListener([this] { emit touchDown(); });
    jpgButton_.onTouchUp.emplace().AddListener([this] { emit touchUp(); });
    connect(this, &ButtonElement::buttonDown, this, [this] { jpgButton_.OnPointerDown(); });
    connect(this, &ButtonElement::buttonUp, this, [this] { jpgButton_.OnPointerUp(); });
}

}  // namespace fsqt
