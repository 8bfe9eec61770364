#pragma once
// The scene's video capture (QML type MyCapture): the webcam on Qt Multimedia (or the test
// pattern), the MP4 writer, the timer text and the live picture; its state for the camera panel;
// record() and stopRecording() for its controls. record() is the station's rule for starting a
// recording (station/record_start.h) for every control that starts one (Record, F5, ▶ Trial, a
// protocol's next trial, --record): with both plates sending it starts; with a plate silent it
// publishes recordQuestion, and the screen asks it: confirmRecording() starts, cancelRecording()
// does not.

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "qt/component_object.h"
#include "qt/link_object.h"
#include "qt/qt_webcam.h"
#include "qt/recordings_objects.h"
#include "qt/webcam_picture.h"
#include "qt/widget_items.h"
#include "recordings/my_capture.h"
#include "station/record_start.h"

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
    // The two plates' links, whose silence the rule for starting a recording reads.
    Q_PROPERTY(fsqt::LinkObject* leftPlate READ leftPlate WRITE setLeftPlate NOTIFY linksChanged)
    Q_PROPERTY(fsqt::LinkObject* rightPlate READ rightPlate WRITE setRightPlate NOTIFY linksChanged)
    // State, published after every frame.
    Q_PROPERTY(bool isJilu READ isJilu NOTIFY stateChanged)
    Q_PROPERTY(double timer READ timer NOTIFY stateChanged)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY stateChanged)  // "00:01:05"
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)  // in words (the log's and the tests')
    Q_PROPERTY(fsqt::MyCaptureObject::Capture captureState READ captureState NOTIFY stateChanged)  // what the scene compares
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
    // "No data from the right plate" (…left plate, …plates) while a plate is silent; empty when
    // both send.
    Q_PROPERTY(QString platesNote READ platesNote NOTIFY platesChanged)
    // The question a record() with a plate silent asks; empty when nothing is asked.
    Q_PROPERTY(QString recordQuestion READ recordQuestion NOTIFY platesChanged)
    // The subject the next recording is of (the trials' subject ID; "" for none), and the reminder
    // the operator's Record gives once when there is none ("" when not reminding).
    Q_PROPERTY(QString subjectId READ subjectId WRITE setSubjectId NOTIFY subjectChanged)
    Q_PROPERTY(QString subjectReminder READ subjectReminder NOTIFY subjectChanged)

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
    LinkObject* leftPlate() const { return leftPlate_; }
    void setLeftPlate(LinkObject* l);
    LinkObject* rightPlate() const { return rightPlate_; }
    void setRightPlate(LinkObject* l);

    bool isJilu() const { return capture_.isJilu; }
    double timer() const { return capture_.timer; }
    QString elapsed() const;
    enum class Capture { NoWebcam, Idle, Starting, Recording, Finishing };
    Q_ENUM(Capture)
    Capture captureState() const { return static_cast<Capture>(capture_.state); }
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

    QString platesNote() const { return QString::fromStdString(plates_.note); }
    QString recordQuestion() const { return question_; }
    // What the rule for starting a recording says now.
    footstation::RecordStartCheck RecordCheck() const;

    // The rule: starts when both plates send, else asks (recordQuestion). Nothing while a
    // recording runs or the camera is not ready.
    Q_INVOKABLE void record();
    // The operator's Record (the button, F5): without a subject the first click reminds
    // (subjectReminder) and the next one goes on to record(); once gone on, it does not remind
    // again until the subject changes. With a subject, record() at once.
    Q_INVOKABLE void recordByOperator();
    QString subjectId() const { return subjectId_; }
    void setSubjectId(const QString& id);
    QString subjectReminder() const { return reminder_; }
    Q_INVOKABLE void confirmRecording();
    Q_INVOKABLE void cancelRecording();
    Q_INVOKABLE void stopRecording() { capture_.StopRecording(); }
    // Asks for a recording once the camera is ready and the plates send (see RecordWhenReady).
    void RecordWhenReady() { recordWhenReady_ = true; }
    // Starts without the rule (the tests of the capture itself).
    void startRecording() { capture_.StartRecording(); }

signals:
    void linksChanged();
    void stateChanged();
    void platesChanged();
    void subjectChanged();

private:
    QString subjectId_, reminder_;
    bool reminded_ = false;  // the operator went on without a subject: no more reminders until it changes
    footstation::MyCapture capture_;
    QtWebcam webcam_;
    std::unique_ptr<footstation::VideoRecorder> media_;
    TextElement* jishi_ = nullptr;
    WebcamPicture* picture_ = nullptr;
    QPointer<VideoListPanelObject> list_;
    QPointer<LinkObject> leftPlate_, rightPlate_;
    footstation::RecordStartCheck plates_ = footstation::CheckRecordStart(true, true);
    QString question_;
    bool recordWhenReady_ = false;
    double readySince_ = -1.0;  // loop time the camera was first ready while recordWhenReady_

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

// Asks for a recording (the rule for starting one) as soon as the scene's video capture can
// record and both plates send, or footstation::kPlateWaitSeconds of the loop's time after the
// camera was ready if a plate is still silent then: the screen asks (footstation --record).
void RecordWhenReady(Station& station);
// Ends a running recording before the station closes, so that its video is complete and its data
// file written: runs the station's frames until it has, for at most `timeoutMs`.
void FinishRecordingOnExit(Station& station, int timeoutMs = 5000);

}  // namespace fsqt
