#include "qt/station.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/QQmlContext>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "core/frame_loop.h"
#include "core/log.h"
#include "platform/folders.h"
#include "qt/capture_ui_object.h"
#include "qt/component_object.h"
#include "qt/link_object.h"
#include "qt/recordings_objects.h"
#include "station/startup.h"
#include "storage/storage_layout.h"

namespace fsqt {
namespace {

std::mutex gRegistryMutex;
std::map<const QQmlEngine*, Station*>& Registry() {
    static std::map<const QQmlEngine*, Station*> registry;
    return registry;
}
// A second station made while the first one lives leaves this alone: its engine warnings still
// reach its own list, but logged QML messages go to the first station's.
Station* gMessageOwner = nullptr;  // the station whose message handler is installed

// "qml" and "js" must match whole, the other two are prefixes: "qt.qml.binding" passes,
// "qt.scenegraph" does not.
bool IsQmlCategory(const char* category) {
    if (!category) return false;
    const QLatin1StringView c(category);
    return c == QLatin1StringView("qml") || c == QLatin1StringView("js") || c.startsWith(QLatin1StringView("qt.qml")) ||
           c.startsWith(QLatin1StringView("qt.quick"));
}

}  // namespace

// The station holds the installation, so ownership is pinned to C++; otherwise the QML engine
// could delete an object the station still uses.
Installation* Installation::create(QQmlEngine* engine, QJSEngine*) {
    Station* s = Station::Of(engine);
    if (!s) return nullptr;
    Installation* i = &s->installation();
    QJSEngine::setObjectOwnership(i, QJSEngine::CppOwnership);
    return i;
}

// The derived part is already gone here, yet Station::Leave asks for component(). A derived class
// that calls Leave() in its own destructor, as TrialObject does, turns this call into a no-op.
ComponentObject::~ComponentObject() { Leave(); }

// Joining() runs before Join(), so what it links is in place before the loop can run the
// component. An object whose engine has no station stays out of the loop.
void ComponentObject::componentComplete() {
    station_ = Station::Of(qmlEngine(this));
    if (!station_) return;
    Joining(*station_);
    station_->Join(this);
}

void ComponentObject::Leave() {
    if (station_) station_->Leave(this);
    station_ = nullptr;
}

Station::Station(InstallationSettings settings, footstation::FrameLoop& loop, QObject* parent)
    : QObject(parent), loop_(loop), installation_(new Installation(std::move(settings), this)) {
    // Recordings go to the installation's data root.
    if (!installation_->dataRoot().isEmpty())
        footstation::StorageLayout::SetDataRootSetting(footstation::PathFromUtf8(installation_->dataRoot().toStdString()));
    // The station's start-up, as every front runs it (station/startup.h): what interrupted writes
    // left, then (on a worker) what a crash cut off.
    footstation::RemoveInterruptedWrites();
    RecoverAfterCrash();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    {
        std::lock_guard lock(gRegistryMutex);
        Registry()[engine_.get()] = this;
    }
    connect(engine_.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError>& list) {
        for (const QQmlError& e : list) AddWarning(e.toString());
    });
    if (!gMessageOwner) {
        gMessageOwner = this;
        previousHandler_ = qInstallMessageHandler(&Station::MessageHandler);
    }
}

void Station::RecoverAfterCrash() {
    recovery_ = std::thread([this] {
        if (!footstation::RecordingsChanged(footstation::RecoverCutOffRecordings())) return;
        // On the GUI thread, once it comes round (dropped when the station is gone by then).
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QQuickWindow* window = Window())
                    if (auto* list = window->findChild<VideoListPanelObject*>(QStringLiteral("recordingsList")))
                        list->refresh();
            },
            Qt::QueuedConnection);
    });
}

// The worker posts to this object, so it is joined before anything is torn down. The registry
// entry stays until the engine is gone, so Station::Of still works while the scene is destroyed;
// it is then found by station, as engine_ is already null.
Station::~Station() {
    if (recovery_.joinable()) recovery_.join();  // a data file half written is finished first
    // The scene goes first: its component objects leave the loop while the loop still exists.
    engine_.reset();
    {
        std::lock_guard lock(gRegistryMutex);
        for (auto it = Registry().begin(); it != Registry().end();)
            it = it->second == this ? Registry().erase(it) : std::next(it);
    }
    // The old handler goes back before the owner is cleared; the other way round, a message in
    // between would skip the old handler and go to stderr.
    if (gMessageOwner == this) {
        qInstallMessageHandler(previousHandler_);
        gMessageOwner = nullptr;
    }
}

Station* Station::Of(QQmlEngine* engine) {
    std::lock_guard lock(gRegistryMutex);
    auto it = Registry().find(engine);
    return it == Registry().end() ? nullptr : it->second;
}

bool Station::Load(const QUrl& scene) {
    loading_ = true;
    engine_->load(scene);
    loading_ = false;
    // The scene's components join in their join order; within one order, in the scene's order
    // (QML completes the objects of a file last to first).
    std::vector<ComponentObject*> pending;
    // loading_ is already false here, so the Join calls below reach the loop instead of filling
    // the queue again.
    pending.swap(pending_);
    std::reverse(pending.begin(), pending.end());
    // Example: A (order 1), B (0) and C (0) stand in the file in that sequence and complete as C,
    // B, A. Reversing gives A, B, C, and the stable sort gives B, C, A.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const ComponentObject* a, const ComponentObject* b) { return a->JoinOrder() < b->JoinOrder(); });
    for (ComponentObject* o : pending) Join(o);
    return !engine_->rootObjects().isEmpty() && Window() != nullptr;
}

QQuickWindow* Station::Window() const {
    const auto roots = engine_->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

int Station::SaveRunningCaptures() {
    std::vector<CaptureUIObject*> stopped;
    const std::vector<ComponentObject*> objects = objects_;
    for (ComponentObject* o : objects) {
        auto* capture = qobject_cast<CaptureUIObject*>(o);
        if (!capture || !capture->ui().isJilu) continue;
        capture->ui().On_Stop_Capture();
        stopped.push_back(capture);
    }
    // The recorder writes the data file off the frame loop and reports back through it: run the
    // loop until every file is written (a disk that takes longer than this is reported as it is).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto saving = [&] {
        return std::any_of(stopped.begin(), stopped.end(),
                           [](CaptureUIObject* c) { return c->ui().recorderState == footstation::RecorderState::Saving; });
    };
    while (saving() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loop_.Tick();
    }
    return static_cast<int>(stopped.size());
}

std::vector<std::pair<QString, std::uint64_t>> Station::LinkDeliveries() const {
    std::vector<std::pair<QString, std::uint64_t>> out;
    for (ComponentObject* o : objects_)
        if (auto* link = qobject_cast<LinkObject*>(o)) out.emplace_back(link->objectName(), link->Received());
    return out;
}

void Station::Tick() {
    loop_.Tick();
    // A snapshot: publishing may not add objects, but be safe against it.
    const std::vector<ComponentObject*> objects = objects_;
    for (ComponentObject* o : objects) o->Publish();
}

void Station::Join(ComponentObject* object) {
    if (loading_) {
        pending_.push_back(object);
        return;
    }
    objects_.push_back(object);
    loop_.Add(object->component());
}

// An object destroyed during the load must leave the queue too, or Load would join a dangling
// pointer. One that was only queued never reached the loop, hence the early return.
void Station::Leave(ComponentObject* object) {
    pending_.erase(std::remove(pending_.begin(), pending_.end(), object), pending_.end());
    auto it = std::find(objects_.begin(), objects_.end(), object);
    if (it == objects_.end()) return;
    objects_.erase(it);
    loop_.Remove(object->component());
}

void Station::AddWarning(const QString& text) {
    std::lock_guard lock(warningsMutex_);
    warnings_ << text;
}

QStringList Station::QmlWarnings() const {
    std::lock_guard lock(warningsMutex_);
    return warnings_;
}

// Recording a message does not swallow it: it is passed on to the previous handler, or to stderr
// when there is none.
void Station::MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Station* owner = gMessageOwner;
    if (owner && type != QtDebugMsg && type != QtInfoMsg && IsQmlCategory(context.category))
        owner->AddWarning(QStringLiteral("%1: %2").arg(QString::fromLatin1(context.category), message));
    if (owner && owner->previousHandler_) {
        owner->previousHandler_(type, context, message);
    } else {
        const QByteArray text = message.toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
    }
}

}  // namespace fsqt
