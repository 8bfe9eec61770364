#pragma once
// A stabilogram (QML type Stabilogram): the centre-of-pressure path of a BalanceMeasures span,
// sideways (to the right: the person's right, so the left foot's x, which counts outwards, is
// drawn mirrored) against forwards (up), with its 95 % prediction ellipse and two thin lines
// through the mean point. Both axes share one scale, fitted to the path and the
// ellipse; scaleBarCm is a round length (1, 2 or 5 × 10^k cm) and scaleBarPixels its length on
// the screen, for a scale bar beside the item.
//
// Cheap to draw: three scene-graph nodes of plain lines, rebuilt only when the span, the foot or
// the item's size changes. A path of more than kMaxSegments steps is drawn through every k-th
// sample so that at most kMaxSegments segments are drawn.

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "qt/balance_measures_object.h"

namespace fsqt {

class StabilogramItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(Stabilogram)
    Q_PROPERTY(fsqt::BalanceMeasuresObject* measures READ measures WRITE setMeasures NOTIFY measuresChanged)
    Q_PROPERTY(int foot READ foot WRITE setFoot NOTIFY footChanged)  // 0 left, 1 right, 2 both feet
    Q_PROPERTY(QColor pathColor MEMBER pathColor_ NOTIFY colorsChanged)
    Q_PROPERTY(QColor ellipseColor MEMBER ellipseColor_ NOTIFY colorsChanged)
    Q_PROPERTY(QColor axisColor MEMBER axisColor_ NOTIFY colorsChanged)
    Q_PROPERTY(double scaleBarCm READ scaleBarCm NOTIFY drawingChanged)
    Q_PROPERTY(double scaleBarPixels READ scaleBarPixels NOTIFY drawingChanged)
    Q_PROPERTY(int drawnSegments READ drawnSegments NOTIFY drawingChanged)
    Q_PROPERTY(bool ellipseShown READ ellipseShown NOTIFY drawingChanged)

public:
    static constexpr std::size_t kMaxSegments = 20'000;
    static constexpr int kEllipseVertices = 96;

    explicit StabilogramItem(QQuickItem* parent = nullptr);

    BalanceMeasuresObject* measures() const { return measures_; }
    void setMeasures(BalanceMeasuresObject* measures);
    int foot() const { return foot_; }
    void setFoot(int foot);
    double scaleBarCm() const { return scaleBarCm_; }
    double scaleBarPixels() const { return scaleBarCm_ * pixelsPerCm_; }
    int drawnSegments() const { return static_cast<int>(path_.size() / 2); }
    bool ellipseShown() const { return !ellipse_.empty(); }

    // A point in cm, in the frame of the foot shown, in this item's coordinates (tests check where
    // things were drawn).
    Q_INVOKABLE QPointF toItem(double xCm, double yCm) const;

signals:
    void measuresChanged();
    void footChanged();
    void colorsChanged();
    void drawingChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void Rebuild();

    QPointer<BalanceMeasuresObject> measures_;
    QMetaObject::Connection connection_;
    int foot_ = 2;
    QColor pathColor_{QStringLiteral("#FFFFFF")};
    QColor ellipseColor_{QStringLiteral("#F2B544")};
    QColor axisColor_{QStringLiteral("#263647")};

    // The view: the cm point at the item's centre and the scale.
    double viewX_ = 0.0, viewY_ = 0.0, pixelsPerCm_ = 1.0, scaleBarCm_ = 1.0;
    // Line segments (pairs of points) in item coordinates, made on the GUI thread.
    std::vector<QPointF> path_, ellipse_, axes_;
    bool colorsDirty_ = true;
};

}  // namespace fsqt
