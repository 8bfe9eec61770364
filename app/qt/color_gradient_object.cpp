/*
 * Turns the key lists set from QML into the station's gradient. Either setter stores its list as
 * given and rebuilds the whole gradient from both lists, and at() evaluates the result.
 */
#include "qt/color_gradient_object.h"

namespace fsqt {

void ColorGradientObject::setColorKeys(const QVariantList& keys) {
    colorKeys_ = keys;
    Rebuild();
}

void ColorGradientObject::setAlphaKeys(const QVariantList& keys) {
    alphaKeys_ = keys;
    Rebuild();
}

void ColorGradientObject::Rebuild() {
    std::vector<footstation::GradientColorKey> colors;
    for (const QVariant& k : colorKeys_) {
        const QVariantList pair = k.toList();
        // A key of the wrong length is skipped with a warning, and the others still build the
        // gradient.
        if (pair.size() != 2) {
            qWarning("ColorGradient: a colour key is [position, colour]");
            continue;
        }
        const QColor c = pair[1].value<QColor>();
        // The position comes first in the QML pair but last here: [0.5, "#ff0000"] becomes {1, 0,
        // 0, 0.5}.
        colors.push_back({c.redF(), c.greenF(), c.blueF(), pair[0].toFloat()});
    }
    std::vector<footstation::GradientAlphaKey> alphas;
    for (const QVariant& k : alphaKeys_) {
        const QVariantList pair = k.toList();
        if (pair.size() != 2) {
            qWarning("ColorGradient: an alpha key is [position, alpha]");
            continue;
        }
        alphas.push_back({pair[1].toFloat(), pair[0].toFloat()});
    }
    gradient_.SetKeys(std::move(colors), std::move(alphas));
    emit changed();
}

QColor ColorGradientObject::at(qreal position) const {
    const footstation::Color c = gradient_.Evaluate(static_cast<float>(position));
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

}  // namespace fsqt
