/*
 * Supplies the station with camera pictures. QtWebcam::MakeTexture picks either the test pattern
 * or a QtCameraTexture, which wires a camera to a video sink through a capture session. The camera
 * delivers nothing until Play(); from then on OnFrame copies each valid frame into a BGRA image,
 * stamps it and publishes it.
 */
#include "qt/qt_webcam.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>
#include <cstring>

#ifdef Q_OS_ANDROID
#include <QFutureWatcher>
#include <QtCore/private/qandroidextras_p.h>
#endif

#include "core/log.h"
#include "sim/test_pattern_camera.h"

namespace fsqt {

// The default camera comes first and is skipped in the loop by id, not by name, so two cameras of
// the same description are both listed.
QStringList CameraNames() {
    QStringList names;
    const QCameraDevice def = QMediaDevices::defaultVideoInput();
    if (!def.isNull()) names << def.description();
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        if (d.id() != def.id()) names << d.description();
    return names;
}

QtCameraTexture::QtCameraTexture(const QString& deviceName, int width, int height, int framesPerSecond,
                                 const footstation::Clock& clock)
    : clock_(clock) {
    // Starting from the default means that an empty or unknown name ends up there. If several
    // cameras share the name, the last one listed is taken.
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        if (d.description() == deviceName) device = d;
    name_ = device.description();
    camera_ = std::make_unique<QCamera>(device);
    // The format nearest the requested size, at the requested rate if it has it.
    QCameraFormat best;
    double bestScore = 1e18;
    for (const QCameraFormat& f : device.videoFormats()) {
        // Lowest score wins, and the first listed wins a tie. Asked for 1280x720 at 30, a 1280x720
        // format limited to 15 scores 10000 and loses to 640x480 at 30 with 640 + 240 = 880. The
        // 0.5 lets a rate of 29.97 pass as 30.
        const double sizeOff = std::abs(f.resolution().width() - width) + std::abs(f.resolution().height() - height);
        const double rateOff = f.maxFrameRate() + 0.5 >= framesPerSecond ? 0.0 : 10000.0;
        if (sizeOff + rateOff < bestScore) {
            bestScore = sizeOff + rateOff;
            best = f;
        }
    }
    // A device that lists no formats leaves best null, and the camera then keeps its own choice.
    if (!best.isNull()) camera_->setCameraFormat(best);
    session_ = std::make_unique<QMediaCaptureSession>();
    sink_ = std::make_unique<QVideoSink>();
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, &QtCameraTexture::OnFrame);
    connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
        error_ = text;
        footstation::Log::Error("camera " + name_.toStdString() + ": " + text.toStdString());
    });
}

QtCameraTexture::~QtCameraTexture() {
    if (camera_) camera_->stop();
}

void QtCameraTexture::Play() { camera_->start(); }
void QtCameraTexture::Stop() { camera_->stop(); }
bool QtCameraTexture::IsPlaying() const { return camera_->isActive(); }

void QtCameraTexture::OnFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    // Read before the conversion, so the time that takes does not count as delay of the picture.
    const std::int64_t arrivedNs = clock_.NowNs();
    // Format_ARGB32 is a 32-bit word per pixel, which lies in memory as B, G, R, A on a
    // little-endian machine and so matches PixelFormat::Bgra.
    QImage picture = frame.toImage().convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) return;
    auto image = footstation::VideoImage::Make(picture.width(), picture.height(), footstation::PixelFormat::Bgra);
    // Copies image->stride bytes per row, so that stride must not exceed the QImage's own bytes
    // per line.
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(image->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image->stride),
                    picture.constScanLine(y), static_cast<std::size_t>(image->stride));
    // Frames rejected above use up no number.
    image->sequence = ++sequence_;
    // Qt's start time is in microseconds on the camera's own time line, or -1 when not given.
    image->filmedNs = frame.startTime() >= 0 ? filmed_.Map(frame.startTime() * 1000, arrivedNs) : arrivedNs;
    Publish(std::move(image));
}

// On Android the answer is completed later, when the user has decided; elsewhere it is complete on
// return.
footstation::AsyncResult<bool> QtWebcam::RequestUserAuthorization() {
    footstation::AsyncResult<bool> answer;
#ifdef Q_OS_ANDROID
    auto future = QtAndroidPrivate::requestPermission(QtAndroidPrivate::Camera);
    auto* watcher = new QFutureWatcher<QtAndroidPrivate::PermissionResult>();
    // The lambda writes granted_, so this QtWebcam has to outlive the request. The watcher is its
    // own context object and deletes itself once the answer is in.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher, answer] {
        granted_ = watcher->result() == QtAndroidPrivate::Authorized;
        answer.Complete(granted_);
        watcher->deleteLater();
    });
    // Set after connecting, so that a future that has already finished is not missed.
    watcher->setFuture(future);
#else
    granted_ = true;
    answer.Complete(true);
#endif
    return answer;
}

std::unique_ptr<footstation::WebCamTexture> QtWebcam::MakeTexture(int requestedWidth, int requestedHeight, int framesPerSecond) {
    // Reset on each call, so testPattern and note describe the latest texture.
    testPattern = false;
    note.clear();
    const bool asked = deviceName == kTestPatternCamera;
    const bool none = !asked && QMediaDevices::videoInputs().isEmpty();
    if (asked || none) {
        testPattern = true;
        note = none ? QStringLiteral("Test pattern: no camera found") : QStringLiteral("Test pattern");
        footstation::Log::Info(none ? "no camera found: the test pattern stands in" : "the test pattern stands in for a camera");
        return std::make_unique<footstation::TestPatternTexture>(requestedWidth, requestedHeight, framesPerSecond, true, session,
                                                        &FrameClock());
    }
    // An empty name means the default camera and gives no note. An unknown one is reported here
    // and still passed on, since QtCameraTexture falls back to the default itself.
    if (!deviceName.isEmpty() && !CameraNames().contains(deviceName)) {
        note = QStringLiteral("Camera \"%1\" not found: the default camera is used").arg(deviceName);
        footstation::Log::Warning(note.toStdString());
    }
    return std::make_unique<QtCameraTexture>(deviceName, requestedWidth, requestedHeight, framesPerSecond, FrameClock());
}

// Lists real cameras, the default first; the test pattern's name is not added.
std::vector<std::string> QtWebcam::Devices() const {
    std::vector<std::string> names;
    for (const QString& n : CameraNames()) names.push_back(n.toStdString());
    return names;
}

}  // namespace fsqt
