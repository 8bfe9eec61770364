#pragma once
// A colour gradient of the scene (QML type ColorGradient): colour keys and alpha keys over
// positions 0..1, as the station's gradient evaluates them.
//
//   ColorGradient {
//       colorKeys: [[0, "#10202e"], [0.5, "#27c46b"], [1, "#ff4040"]]   // [position, colour]
//       alphaKeys: [[0, 0], [0.06, 1]]                                    // [position, alpha]
//   }

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "platform/color_gradient.h"

namespace fsqt {

class ColorGradientObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ColorGradient)
    Q_PROPERTY(QVariantList colorKeys READ colorKeys WRITE setColorKeys NOTIFY changed)
    Q_PROPERTY(QVariantList alphaKeys READ alphaKeys WRITE setAlphaKeys NOTIFY changed)

public:
    explicit ColorGradientObject(QObject* parent = nullptr) : QObject(parent) {}

    QVariantList colorKeys() const { return colorKeys_; }
    void setColorKeys(const QVariantList& keys);
    QVariantList alphaKeys() const { return alphaKeys_; }
    void setAlphaKeys(const QVariantList& keys);

    const footstation::ColorGradient& gradient() const { return gradient_; }
    // The colour at a position, as the station evaluates it (the scene draws its legend with it).
    Q_INVOKABLE QColor at(qreal position) const;

signals:
    void changed();

private:
    void Rebuild();

    QVariantList colorKeys_;
    QVariantList alphaKeys_;
    footstation::ColorGradient gradient_;
};

}  // namespace fsqt
