#pragma once
// The press-and-release control of the animated-JPG capture on Qt Quick (QML type JPGButton): a
// station button (pointer handling, click, look) whose presses and releases also go to the
// station's JPGButton, which logs each press; its two event lists are there for the scene as the
// signals touchDown and touchUp.

#include <QtQml/qqmlregistration.h>

#include "qt/button_item.h"
#include "recordings/jpg_button.h"

namespace fsqt {

class JpgButtonItem : public ButtonElement {
    Q_OBJECT
    QML_NAMED_ELEMENT(JPGButton)

public:
    explicit JpgButtonItem(QQuickItem* parent = nullptr);
    footstation::JPGButton& jpgButton() { return jpgButton_; }

signals:
    void touchDown();
    void touchUp();

private:
    footstation::JPGButton jpgButton_;
};

}  // namespace fsqt
