#pragma once
// A scene camera's rendered image on Qt Quick (QML type ItemCamera): what `item` shows, read back
// with QQuickItem::grabToImage at the asked size. The grab is asynchronous: Qt Quick draws the
// item's already-rendered texture into an image of that size during its next frame, and the image
// arrives on the GUI thread (the frame loop's) a frame or two later. That keeps the cost on the
// frame loop to a request and a hand-over of the image without a copy; QQuickWindow::grabWindow
// would render the whole window once more and wait for it (bench/app_jpg_grab_bench.cpp).

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSharedPointer>
#include <vector>
#include <QtQml/qqmlregistration.h>

#include "platform/scene_camera.h"

class QImage;
class QQuickItemGrabResult;

namespace fsqt {

// The image's bytes as the station's image, sharing the QImage's storage (converted to a layout
// the writer reads when it has another).
footstation::CameraImage CameraImageOf(const QImage& image);
// `image` at `target` size with its proportions kept: scaled to fit, centred between black bars.
QImage LetterboxedImage(const QImage& image, QSize target);

class ItemCamera : public QObject, public footstation::SceneCamera {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)

public:
    explicit ItemCamera(QObject* parent = nullptr) : QObject(parent) {}

    QQuickItem* item() const { return item_; }
    void setItem(QQuickItem* item);

    static constexpr std::size_t kMaxPendingGrabs = 4;
    // Not at all when the item is gone, hidden or not in a window, or when kMaxPendingGrabs
    // grabs are still waiting to be rendered.
    void RequestImage(int width, int height, ImageSink sink) override;
    // Grabs asked for and not yet delivered.
    std::size_t PendingGrabs() const { return pending_.size(); }

signals:
    void itemChanged();

private:
    void Release(QQuickItemGrabResult* result);

    QPointer<QQuickItem> item_;
    std::vector<QSharedPointer<QQuickItemGrabResult>> pending_;
};

}  // namespace fsqt
