#pragma once
// The scene's raw image for the webcam (QML type WebcamPicture): shows the texture the video
// capture gives it in a VideoOutput, through that output's video sink. Refresh() (after every
// frame of the loop) hands the texture's newest image over when it is new.

#include <QObject>
#include <QPointer>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include "platform/webcam.h"

namespace fsqt {

class WebcamPicture : public QObject, public footstation::RawImage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    // Pictures shown so far, and whether there is a texture to show.
    Q_PROPERTY(int framesShown READ framesShown NOTIFY framesShownChanged)
    Q_PROPERTY(bool live READ live NOTIFY framesShownChanged)

public:
    explicit WebcamPicture(QObject* parent = nullptr) : QObject(parent) {}

    QVideoSink* videoSink() const { return sink_; }
    void setVideoSink(QVideoSink* sink);
    int framesShown() const { return shown_; }
    bool live() const { return texture_ != nullptr; }

    void SetTexture(footstation::WebCamTexture* texture) override;
    void Refresh();

signals:
    void videoSinkChanged();
    void framesShownChanged();

private:
    QPointer<QVideoSink> sink_;
    footstation::WebCamTexture* texture_ = nullptr;
    std::uint64_t lastSequence_ = 0;
    int shown_ = 0;
};

}  // namespace fsqt
