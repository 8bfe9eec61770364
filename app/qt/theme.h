/*
 * Supplies fixed colours, a font family and pixel sizes to QML through read-only properties. Each
 * getter builds its value from a literal, so the object has no state, and the order of calls does
 * not matter. A new entry needs both a Q_PROPERTY line and its getter.
 */
#pragma once
// The look of the station's screen (QML singleton Theme): colours, type sizes and spacing, in
// reference-canvas pixels (1920 × 1080). A C++ singleton, so that no file of the scene's folder
// can hide it.

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace fsqt {

// The properties are CONSTANT and have no notify signal, so a QML binding that has read one is not
// evaluated again for it. A getter must therefore keep returning the same value while the program
// runs.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor cardBorder READ cardBorder CONSTANT)
    Q_PROPERTY(QColor inset READ inset CONSTANT)
    Q_PROPERTY(QColor plate READ plate CONSTANT)
    Q_PROPERTY(QColor plateLine READ plateLine CONSTANT)
    Q_PROPERTY(QColor foot READ foot CONSTANT)
    Q_PROPERTY(QColor footEdge READ footEdge CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor textDim READ textDim CONSTANT)
    Q_PROPERTY(QColor textFaint READ textFaint CONSTANT)
    Q_PROPERTY(QColor left READ left CONSTANT)
    Q_PROPERTY(QColor right READ right CONSTANT)
    Q_PROPERTY(QColor combined READ combined CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor ok READ ok CONSTANT)
    Q_PROPERTY(QColor warn READ warn CONSTANT)
    Q_PROPERTY(QColor bad READ bad CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QString font READ font CONSTANT)
    Q_PROPERTY(int small READ small CONSTANT)
    Q_PROPERTY(int body READ body CONSTANT)
    Q_PROPERTY(int title READ title CONSTANT)
    Q_PROPERTY(int big READ big CONSTANT)
    Q_PROPERTY(int radius READ radius CONSTANT)
    Q_PROPERTY(int gap READ gap CONSTANT)
    Q_PROPERTY(int touch READ touch CONSTANT)

public:
    // The QML engine makes the singleton itself, so this constructor must stay callable without
    // arguments.
    explicit Theme(QObject* parent = nullptr) : QObject(parent) {}

    QColor background() const { return QColor(QStringLiteral("#0D141C")); }
    QColor card() const { return QColor(QStringLiteral("#141E29")); }
    QColor cardBorder() const { return QColor(QStringLiteral("#223142")); }
    // Lies between background and card in brightness, in each of the three channels.
    QColor inset() const { return QColor(QStringLiteral("#0F1821")); }
    QColor plate() const { return QColor(QStringLiteral("#18232F")); }
    // StabilogramItem has the same literal as its default axisColor, and likewise those of
    // combined (pathColor) and warn (ellipseColor). They are separate copies: a change here does
    // not reach those defaults.
    QColor plateLine() const { return QColor(QStringLiteral("#263647")); }
    QColor foot() const { return QColor(QStringLiteral("#2A3B4E")); }
    QColor footEdge() const { return QColor(QStringLiteral("#5E7891")); }
    QColor text() const { return QColor(QStringLiteral("#E9EFF5")); }
    QColor textDim() const { return QColor(QStringLiteral("#90A3B6")); }
    QColor textFaint() const { return QColor(QStringLiteral("#5D7084")); }
    QColor left() const { return QColor(QStringLiteral("#4CB8F5")); }
    QColor right() const { return QColor(QStringLiteral("#FFA94D")); }
    QColor combined() const { return QColor(QStringLiteral("#FFFFFF")); }
    // Given as fractions from 0 to 1, not as hex: full green and opaque, the same as #00FF00.
    QColor line() const { return QColor::fromRgbF(0, 1, 0, 1); }
    QColor ok() const { return QColor(QStringLiteral("#3FCF7C")); }
    QColor warn() const { return QColor(QStringLiteral("#F2B544")); }
    QColor bad() const { return QColor(QStringLiteral("#FF5E5E")); }
    QColor accent() const { return QColor(QStringLiteral("#3D8BFD")); }
    // If this family is not installed, Qt picks a substitute, and text widths may then differ.
    QString font() const { return QStringLiteral("DejaVu Sans"); }
    int small() const { return 18; }
    int body() const { return 22; }
    int title() const { return 26; }
    int big() const { return 64; }
    int radius() const { return 14; }
    int gap() const { return 24; }
    int touch() const { return 64; }
};

}  // namespace fsqt
