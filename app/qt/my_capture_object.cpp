/*
 * Connects the video capture to the scene and decides when a recording may start. The operator's
 * Record passes the subject reminder, then record() applies the plate check and either starts the
 * capture or sets a question that confirmRecording() or cancelRecording() answers. Publish() runs
 * after each frame: it refreshes the picture and the plate note, carries out a pending --record
 * request and signals a changed state. On exit the station's frames are run by hand until the
 * capture has finished saving.
 */
#include "qt/my_capture_object.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QThread>

#include "core/frame_loop.h"
#include "core/log.h"
#include "qt/station.h"

#ifdef FOOTSTATION_HAVE_MEDIA
#include "media/mp4_writer.h"
#endif

namespace fsqt {

// captureState() casts one enum to the other. NoWebcam is 0 and Finishing 4, so a state inserted
// between them on one side only shifts Finishing and stops the build.
static_assert(static_cast<int>(MyCaptureObject::Capture::Finishing) == static_cast<int>(footstation::MyCaptureState::Finishing) &&
                  static_cast<int>(MyCaptureObject::Capture::NoWebcam) == static_cast<int>(footstation::MyCaptureState::NoWebcam),
              "the scene's capture states are the capture's, in its order");

MyCaptureObject::MyCaptureObject(QObject* parent) : ComponentObject(parent) {
#ifdef FOOTSTATION_HAVE_MEDIA
    media_ = std::make_unique<footstation::Mp4VideoRecorder>();
#endif
    capture_.webcam = &webcam_;
    // Null when the build has no media support, as media_ is then never filled.
    capture_.mediaRecorder = media_.get();
}

void MyCaptureObject::setJishi(TextElement* t) {
    jishi_ = t;
    capture_.jishi = t;
    emit linksChanged();
}

void MyCaptureObject::setRawImage(WebcamPicture* p) {
    picture_ = p;
    capture_.rawImage = p;
    emit linksChanged();
}

void MyCaptureObject::setListPanel(VideoListPanelObject* l) {
    if (list_ == l) return;
    // Without this, the old panel's later destruction would run its handler and clear the pointer
    // to the new panel.
    if (list_) disconnect(list_, nullptr, this, nullptr);
    list_ = l;
    capture_.listPanel = l ? &l->panel() : nullptr;
    // capture_ holds a plain pointer into the panel, which has to be cleared when the panel goes;
    // list_ clears itself.
    if (l) connect(l, &QObject::destroyed, this, [this] { capture_.listPanel = nullptr; });
    emit linksChanged();
}

void MyCaptureObject::setCamera(const QString& name) {
    if (webcam_.deviceName == name) return;
    webcam_.deviceName = name;
    emit linksChanged();
}

void MyCaptureObject::setWebCamWidth(int v) {
    capture_.webCamWidth = v;
    emit linksChanged();
}

void MyCaptureObject::setWebCamHeigh(int v) {
    capture_.webCamHeigh = v;
    emit linksChanged();
}

void MyCaptureObject::setLeftPlate(LinkObject* l) {
    leftPlate_ = l;
    emit linksChanged();
}

void MyCaptureObject::setRightPlate(LinkObject* l) {
    rightPlate_ = l;
    emit linksChanged();
}

// A plate without a link counts as silent, and so does one whose first datagram has not come,
// since stale() starts out true.
footstation::RecordStartCheck MyCaptureObject::RecordCheck() const {
    return footstation::CheckRecordStart(!leftPlate_ || leftPlate_->stale(), !rightPlate_ || rightPlate_->stale());
}

void MyCaptureObject::record() {
    if (!canRecord()) return;
    const footstation::RecordStartCheck check = RecordCheck();
    if (check.verdict == footstation::RecordStart::Start) {
        capture_.StartRecording();
        return;
    }
    question_ = QString::fromStdString(check.question);
    emit platesChanged();
}

void MyCaptureObject::recordByOperator() {
    if (!canRecord()) return;
    // An ID of spaces only counts as none. The canRecord() test comes before this, so a click
    // during a recording does not use up the reminder.
    if (subjectId_.trimmed().isEmpty() && !reminded_ && reminder_.isEmpty()) {
        reminder_ = QStringLiteral("No subject is set: Record again to record without one, or pick the subject with Trial…");
        emit subjectChanged();
        return;
    }
    // A reminder still standing here means this is the second click: it is taken as consent and
    // remembered in reminded_, so a third click goes straight to record().
    if (!reminder_.isEmpty()) {
        reminded_ = true;
        reminder_.clear();
        emit subjectChanged();
    }
    record();
}

void MyCaptureObject::setSubjectId(const QString& id) {
    if (id == subjectId_) return;
    subjectId_ = id;
    reminded_ = false;
    reminder_.clear();
    emit subjectChanged();
}

void MyCaptureObject::confirmRecording() {
    if (question_.isEmpty()) return;
    // Cleared before starting, so a second confirmation finds no question and does nothing. The
    // capture's state is tested again below because it may have changed while the question stood.
    question_.clear();
    emit platesChanged();
    footstation::Log::Info("recording with a silent plate, as the operator confirmed: " + plates_.note);
    if (canRecord()) capture_.StartRecording();
}

void MyCaptureObject::cancelRecording() {
    if (question_.isEmpty()) return;
    question_.clear();
    emit platesChanged();
}

// Fractions are cut off, not rounded: 3725.9 s gives 3725, so 1 hour, 62 % 60 = 2 minutes and 5
// seconds, "01:02:05". Hours are not wrapped at 24.
QString MyCaptureObject::elapsed() const {
    const long long s = static_cast<long long>(capture_.ElapsedSeconds());
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString MyCaptureObject::cameraName() const {
    return capture_.webCamTexture ? QString::fromStdString(capture_.webCamTexture->DeviceName()) : QString();
}

int MyCaptureObject::framesRecorded() const {
    return capture_.recorder ? static_cast<int>(capture_.recorder->FramesCommitted()) : 0;
}

int MyCaptureObject::framesDropped() const {
    return capture_.recorder ? static_cast<int>(capture_.recorder->FramesDropped()) : 0;
}

// The capture and the webcam share the station's one recording session; both keep only a pointer
// to it.
void MyCaptureObject::Joining(Station& station) {
    capture_.session = &station.recordingSession();
    webcam_.session = &station.recordingSession();
}

void MyCaptureObject::Publish() {
    if (picture_) picture_->Refresh();
    const footstation::RecordStartCheck plates = RecordCheck();
    if (plates.note != plates_.note) {
        plates_ = plates;
        emit platesChanged();
    }
    // --record: once the camera is ready, as soon as both plates send, or when they have had
    // kPlateWaitSeconds of the loop's time to (then the screen asks about the silent one).
    if (recordWhenReady_ && canRecord()) {
        const double now = capture_.Loop() ? capture_.Loop()->UnscaledTime() : 0.0;
        // The wait is counted from the first frame in which the camera is ready, so a slow camera
        // start does not shorten the plates' time.
        if (readySince_ < 0) readySince_ = now;
        if (plates.verdict == footstation::RecordStart::Start || now - readySince_ >= footstation::kPlateWaitSeconds) {
            // Dropped before record(), so the request is carried out once, even if it ends in a
            // question.
            recordWhenReady_ = false;
            record();
        }
    }
    // The time is compared in whole seconds: 4.2 s and 4.9 s are both 4 and cause no signal by
    // themselves. shown_ starts at -1 seconds, so the first publish at 0 seconds does signal.
    const Shown now{capture_.state,
                    static_cast<long long>(capture_.ElapsedSeconds()),
                    capture_.lastError,
                    capture_.notice,
                    capture_.lastVideoPath,
                    capture_.recorder ? capture_.recorder->FramesCommitted() : 0,
                    capture_.recorder ? capture_.recorder->FramesDropped() : 0,
                    webcam_.testPattern};
    if (now == shown_) return;
    shown_ = now;
    emit stateChanged();
}

namespace {

// Searches all the window's descendants; null without a window or without a capture in the scene,
// and both callers then do nothing.
MyCaptureObject* CaptureOf(Station& station) {
    return station.Window() ? station.Window()->findChild<MyCaptureObject*>() : nullptr;
}

}  // namespace

void RecordWhenReady(Station& station) {
    if (MyCaptureObject* capture = CaptureOf(station)) capture->RecordWhenReady();
}

void FinishRecordingOnExit(Station& station, int timeoutMs) {
    MyCaptureObject* capture = CaptureOf(station);
    if (!capture || capture->capture().state == footstation::MyCaptureState::Idle ||
        capture->capture().state == footstation::MyCaptureState::NoWebcam)
        return;
    footstation::Log::Info("the station closes while recording: the recording is stopped and saved first");
    // A capture that is already finishing is not stopped again, only waited for.
    if (capture->canStop()) capture->stopRecording();
    QElapsedTimer t;
    t.start();
    // Saving advances only while frames and Qt events are run, so both are driven here; the short
    // sleep keeps the loop from using a whole core. The loop ends early when the state leaves
    // Finishing, otherwise at the time limit.
    while (capture->capture().state == footstation::MyCaptureState::Finishing && t.elapsed() < timeoutMs) {
        station.Tick();
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

}  // namespace fsqt
