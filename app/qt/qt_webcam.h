#pragma once
// The webcam on Qt Multimedia: the cameras QMediaDevices finds, a QCamera in a
// QMediaCaptureSession whose QVideoSink hands each frame over as a BGRA image. With no camera, or
// when asked for "test-pattern", the station's test-pattern camera stands in, and `note` says so.
// Permission: asked of Android as Qt 6.4 offers it; granted on the desktop.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/recording_session.h"
#include "platform/webcam.h"

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace fsqt {

// The name that asks for the test pattern instead of a camera.
inline const QString kTestPatternCamera = QStringLiteral("test-pattern");

// The names of the cameras found, the default one first.
QStringList CameraNames();

class QtCameraTexture final : public QObject, public footstation::WebCamTexture {
    Q_OBJECT

public:
    // Images are stamped on `clock` (it outlives the texture): when the camera filmed them where
    // Qt gives the frame's start time, else when they arrived.
    QtCameraTexture(const QString& deviceName, int width, int height, int framesPerSecond, const footstation::Clock& clock);
    ~QtCameraTexture() override;

    void Play() override;
    void Stop() override;
    bool IsPlaying() const override;
    std::string DeviceName() const override { return name_.toStdString(); }
    // The camera's failure, if it reported one.
    QString error() const { return error_; }

private:
    void OnFrame(const QVideoFrame& frame);

    QString name_;
    QString error_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    std::uint64_t sequence_ = 0;
    const footstation::Clock& clock_;
    footstation::CameraTimeMapper filmed_;
};

class QtWebcam final : public footstation::Webcam {
public:
    // The camera to use: a device's name, "test-pattern", or empty for the default camera.
    QString deviceName;
    const footstation::RecordingSession* session = nullptr;  // whose samples the test pattern shows
    // Set by MakeTexture: the test pattern stands in, and why ("no camera found").
    bool testPattern = false;
    QString note;

    footstation::AsyncResult<bool> RequestUserAuthorization() override;
    bool HasUserAuthorization() const override { return granted_; }
    std::unique_ptr<footstation::WebCamTexture> MakeTexture(int requestedWidth, int requestedHeight, int framesPerSecond) override;
    std::vector<std::string> Devices() const override;

private:
    bool granted_ = false;
};

}  // namespace fsqt
