#pragma once
// A video picture that any Qt Quick renderer can draw (QML type VideoPicture): the frames handed
// to its `videoSink` shown as an image, fitted into the item keeping their aspect ratio. The scene
// shows it in place of a VideoOutput when the screen is drawn by Qt Quick's software renderer,
// which cannot draw a VideoOutput's video node; on the graphics card the VideoOutput stays.

#include <QImage>
#include <QQuickItem>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace fsqt {

class VideoPictureItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(VideoPicture)
    Q_PROPERTY(QVideoSink* videoSink READ videoSink CONSTANT)
    // Frames received so far (tests).
    Q_PROPERTY(int framesReceived READ framesReceived NOTIFY framesReceivedChanged)

public:
    explicit VideoPictureItem(QQuickItem* parent = nullptr);

    QVideoSink* videoSink() { return &sink_; }
    int framesReceived() const { return received_; }
    // Where the picture stands in the item: fitted, centred (empty before the first frame).
    QRectF PictureRect() const;

signals:
    void framesReceivedChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void OnFrame(const QVideoFrame& frame);

    QVideoSink sink_;
    QImage image_;       // the newest frame, taken by the next scene-graph update
    bool newImage_ = false;
    int received_ = 0;
};

}  // namespace fsqt
