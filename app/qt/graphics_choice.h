#pragma once
// Which graphics interface draws the station's window, chosen before the first window exists so
// that the station always opens one: the platform's default interface (Direct3D 11 on Windows,
// Metal on macOS, OpenGL elsewhere), then OpenGL, then Qt Quick's software renderer, which always
// works. Each interface is tried by starting it offscreen as Qt Quick would: a device or context
// that cannot be had, or (Direct3D 11) a shader of the kind Qt Quick generates that its compiler
// rejects, moves on to the next, and the reason is logged. QML singleton Graphics tells the
// diagnostics page which one draws and why the ones before it did not.
//
// An interface given by the operator (--software-rendering, or --graphics NAME,NAME…; Qt's own
// QSG_RHI_BACKEND) is tried in that order instead; one that is not built for this platform fails
// like one that does not start.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace fsqt {

enum class GraphicsInterface { Direct3D11, Metal, Vulkan, OpenGL, Software };

struct GraphicsAttempt {
    GraphicsInterface api;
    QString failure;  // why it did not start; empty for the one chosen
};

struct GraphicsChoice {
    GraphicsInterface chosen = GraphicsInterface::Software;
    QString detail;                       // of the chosen one: OpenGL's renderer and version
    std::vector<GraphicsAttempt> failed;  // those tried before it, in order
    QString Summary() const;              // one line for the log and the diagnostics page
};

// The display name ("Direct3D 11", "OpenGL", "software renderer") and the command line's name
// ("d3d11", "metal", "vulkan", "opengl", "software").
QString GraphicsName(GraphicsInterface i);
QString GraphicsKey(GraphicsInterface i);
// The interfaces a comma-separated list names, in its order; an empty list when a name is unknown.
std::vector<GraphicsInterface> ParseGraphicsOrder(const QString& list);
// The platform's default interface, then OpenGL, then the software renderer.
std::vector<GraphicsInterface> DefaultGraphicsOrder();

// Tries the interfaces in order (the software renderer is added last when missing), tells Qt
// Quick the first that starts, logs each failure and the choice, and keeps the choice for the
// Graphics singleton. Needs the application object; call before the first window.
GraphicsChoice ChooseGraphics(const std::vector<GraphicsInterface>& order);

// The choice made at start-up, for QML (Graphics.summary).
class GraphicsInfoObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Graphics)
    QML_SINGLETON
    Q_PROPERTY(QString summary READ summary CONSTANT)

public:
    explicit GraphicsInfoObject(QObject* parent = nullptr) : QObject(parent) {}
    QString summary() const;
};

}  // namespace fsqt
