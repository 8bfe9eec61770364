#pragma once
// The station on Qt: the scene (app/qml, loaded into a QML engine) and the frame loop that drives
// the station's components. The application drives the loop from the window (WindowFrameDriver);
// the GUI tests drive it from a test clock by calling Tick().

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/recording_session.h"
#include "qt/installation.h"

class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;

namespace footstation {
class FrameLoop;
}

namespace fsqt {

class ComponentObject;

class Station : public QObject {
    Q_OBJECT

public:
    Station(InstallationSettings settings, footstation::FrameLoop& loop, QObject* parent = nullptr);
    ~Station() override;

    // Loads the scene (the station's own, or another whose root is a window: GUI tests load
    // scenes of single components). False when it failed to load (the errors are in QmlWarnings()).
    bool Load(const QUrl& scene = QUrl(QStringLiteral("qrc:/qt/qml/Footstation/qml/Main.qml")));
    QQuickWindow* Window() const;
    QQmlApplicationEngine& Engine() { return *engine_; }
    Installation& installation() { return *installation_; }
    footstation::FrameLoop& Loop() { return loop_; }
    // This station's recording session: its captures name recordings in it, its live view takes
    // the base name and counts the samples in it (the component objects link it as they join).
    footstation::RecordingSession& recordingSession() { return session_; }

    // One frame: runs the loop, then lets every component object publish its state.
    void Tick();
    // Ends every capture still running the way its stop ends it, so the data file is written
    // (the window's close, SIGTERM, SIGINT, SIGHUP). Returns how many it stopped.
    int SaveRunningCaptures();
    // Each device link's name and what it has delivered so far (the bench's rates).
    std::vector<std::pair<QString, std::uint64_t>> LinkDeliveries() const;

    // Warnings and errors that the QML engine reported (and QML's own log categories), in order.
    // Thread-safe: the render thread may log too.
    QStringList QmlWarnings() const;

    // The station that owns `engine` (the scene's component objects find it so).
    static Station* Of(QQmlEngine* engine);

    void Join(ComponentObject* object);
    void Leave(ComponentObject* object);

private:
    void AddWarning(const QString& text);
    static void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // What a crash left of a recording is recovered on a worker, so that a long journal never
    // holds up the start; the recordings list is filled again when it is done.
    void RecoverAfterCrash();

    footstation::FrameLoop& loop_;
    Installation* installation_;
    std::thread recovery_;
    footstation::RecordingSession session_;  // before the engine: it outlives the scene's components
    std::unique_ptr<QQmlApplicationEngine> engine_;
    std::vector<ComponentObject*> objects_;
    std::vector<ComponentObject*> pending_;  // completed while the scene loads; join after it
    bool loading_ = false;
    mutable std::mutex warningsMutex_;
    QStringList warnings_;
    QtMessageHandler previousHandler_ = nullptr;
};

}  // namespace fsqt
