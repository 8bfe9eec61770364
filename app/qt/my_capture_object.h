#pragma once
// The scene's video capture (QML type MyCapture): the webcam on Qt Multimedia (or the test
// pattern), the MP4 writer, the timer text and the live picture; its state for the camera panel;
// StartRecording and StopRecording for its controls.

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "qt/component_object.h"
#include "qt/qt_webcam.h"
#include "qt/recordings_objects.h"
#include "qt/webcam_picture.h"
#include "qt/widget_items.h"
#include "recordings/my_capture.h"

namespace fsqt {

class MyCaptureObject : public ComponentObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MyCapture)
    // Scene links and settings.
    Q_PROPERTY(fsqt::TextElement* jishi READ jishi WRITE setJishi NOTIFY linksChanged)
    Q_PROPERTY(fsqt::WebcamPicture* rawImage READ rawImage WRITE setRawImage NOTIFY linksChanged)
    Q_PROPERTY(fsqt::VideoListPanelObject* listPanel READ listPanel WRITE setListPanel NOTIFY linksChanged)
    Q_PROPERTY(QString camera READ camera WRITE setCamera NOTIFY linksChanged)
    Q_PROPERTY(int webCamWidth READ webCamWidth WRITE setWebCamWidth NOTIFY linksChanged)
    Q_PROPERTY(int webCamHeigh READ webCamHeigh WRITE setWebCamHeigh NOTIFY linksChanged)
    // State, published after every frame.
    Q_PROPERTY(bool isJilu READ isJilu NOTIFY stateChanged)
    Q_PROPERTY(double timer READ timer NOTIFY stateChanged)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY stateChanged)  // "00:01:05"
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY stateChanged)
    Q_PROPERTY(bool canStop READ canStop NOTIFY stateChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY stateChanged)
    Q_PROPERTY(QString lastVideoPath READ lastVideoPath NOTIFY stateChanged)
    Q_PROPERTY(QString cameraName READ cameraName NOTIFY stateChanged)
    Q_PROPERTY(bool testPattern READ testPattern NOTIFY stateChanged)
    Q_PROPERTY(QString cameraNote READ cameraNote NOTIFY stateChanged)
    Q_PROPERTY(int framesRecorded READ framesRecorded NOTIFY stateChanged)
    Q_PROPERTY(int framesDropped READ framesDropped NOTIFY stateChanged)

public:
    explicit MyCaptureObject(QObject* parent = nullptr);
    ~MyCaptureObject() override { Leave(); }

    footstation::MyCapture& capture() { return capture_; }
    footstation::Component& component() override { return capture_; }
    void Publish() override;
    void Joining(Station& station) override;

    TextElement* jishi() const { return jishi_; }
    void setJishi(TextElement* t);
    WebcamPicture* rawImage() const { return picture_; }
    void setRawImage(WebcamPicture* p);
    VideoListPanelObject* listPanel() const { return list_; }
    void setListPanel(VideoListPanelObject* l);
    QString camera() const { return webcam_.deviceName; }
    void setCamera(const QString& name);
    int webCamWidth() const { return capture_.webCamWidth; }
    void setWebCamWidth(int v);
    int webCamHeigh() const { return capture_.webCamHeigh; }
    void setWebCamHeigh(int v);

    bool isJilu() const { return capture_.isJilu; }
    double timer() const { return capture_.timer; }
    QString elapsed() const;
    QString state() const { return QString::fromUtf8(footstation::MyCaptureStateName(capture_.state)); }
    bool canRecord() const { return capture_.state == footstation::MyCaptureState::Idle; }
    bool canStop() const {
        return capture_.state == footstation::MyCaptureState::Starting || capture_.state == footstation::MyCaptureState::Recording;
    }
    QString lastError() const { return QString::fromStdString(capture_.lastError); }
    QString notice() const { return QString::fromStdString(capture_.notice); }
    QString lastVideoPath() const { return QString::fromStdString(capture_.lastVideoPath); }
    QString cameraName() const;
    bool testPattern() const { return webcam_.testPattern; }
    QString cameraNote() const { return webcam_.note; }
    int framesRecorded() const;
    int framesDropped() const;

    Q_INVOKABLE void startRecording() { capture_.StartRecording(); }
    Q_INVOKABLE void stopRecording() { capture_.StopRecording(); }

signals:
    void linksChanged();
    void stateChanged();

private:
    footstation::MyCapture capture_;
    QtWebcam webcam_;
    std::unique_ptr<footstation::VideoRecorder> media_;
    TextElement* jishi_ = nullptr;
    WebcamPicture* picture_ = nullptr;
    QPointer<VideoListPanelObject> list_;

    struct Shown {
        footstation::MyCaptureState state = footstation::MyCaptureState::NoWebcam;
        long long wholeSeconds = -1;
        std::string lastError, notice, lastVideoPath;
        std::uint64_t frames = 0, dropped = 0;
        bool testPattern = false;
        bool operator==(const Shown&) const = default;
    } shown_;
};

class Station;

// Starts a recording as soon as the scene's video capture can record (footstation --record).
void RecordWhenReady(Station& station);
// Ends a running recording before the station closes, so that its video is complete and its data
// file written: runs the station's frames until it has, for at most `timeoutMs`.
void FinishRecordingOnExit(Station& station, int timeoutMs = 5000);

}  // namespace fsqt
