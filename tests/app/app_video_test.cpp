// Recording from the screen: the real scene in a real window with the test-pattern camera, the
// frame loop on a test clock. Record, film, Stop: the video and the data file exist under one
// base name, the timer ran, the picture showed the camera and the controls followed the state.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <filesystem>
#include <memory>

#include "media/mp4_reader.h"
#include "platform/folders.h"
#include "qt/capture_ui_object.h"
#include "qt/command_line.h"
#include "qt/my_capture_object.h"
#include "qt/plate_link_object.h"
#include "qt/recordings_objects.h"
#include "qt/station.h"
#include "qt/widget_items.h"
#include "gui_test_support.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

using footstation::test::SceneCentre;

}  // namespace

class AppVideoTest : public QObject, footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void commandLineNamesTheCamera();
    void initTestCase();
    void recordAndStopWriteBothFilesUnderOneBaseName();
    void aPlateLinkDestroyedFirstIsForgotten();
    void recordAtStartWaitsForThePlatesThenAsks();
    void cleanupTestCase();

private:
    // Frames of 1/60 s of test time, while the camera's own thread films in real time: each frame
    // also lets the window draw.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock_.Advance(1.0 / 60.0);
            station_->Tick();
            QTest::qWait(2);
        }
    }
    // Runs frames until `done` holds; false after the delivery timeout.
    template <class F>
    bool FramesUntil(F&& done) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > footstation::test::kDeliveryTimeout.count()) return false;
            Frame();
        }
        return true;
    }

    fsqt::MyCaptureObject* capture_ = nullptr;
};

void AppVideoTest::commandLineNamesTheCamera() {
    const auto plain = fsqt::ParseCommandLine({QStringLiteral("footstation")});
    QVERIFY(plain.options);
    QVERIFY(plain.options->installation.camera.isEmpty());  // the first camera found
    QVERIFY(!plain.options->record);
    const auto named = fsqt::ParseCommandLine(
        {QStringLiteral("footstation"), QStringLiteral("--camera"), QStringLiteral("test-pattern"), QStringLiteral("--record")});
    QVERIFY(named.options);
    QCOMPARE(named.options->installation.camera, QStringLiteral("test-pattern"));
    QVERIFY(named.options->record);
    const auto empty = fsqt::ParseCommandLine({QStringLiteral("footstation"), QStringLiteral("--camera"), QStringLiteral(" ")});
    QVERIFY(!empty.options);
    QCOMPARE(empty.exitCode, 2);
}

void AppVideoTest::initTestCase() {
    fsqt::InstallationSettings s = LoopbackSettings();
    s.camera = QStringLiteral("test-pattern");
    MakeStation(s);
    QVERIFY2(LoadAndShow(QSize(1600, 900)), qPrintable(Warnings()));
    capture_ = Object<fsqt::MyCaptureObject>("videoCapture");
    QVERIFY(FramesUntil([&] { return capture_->canRecord(); }));
    QVERIFY(capture_->testPattern());
    QCOMPARE(capture_->cameraName(), QStringLiteral("test pattern"));
    // The diagnostics page lists the cameras found (none on a machine without one).
    const QString listed = Object<QQuickItem>("cameraNames")->property("text").toString();
    const QStringList found = fsqt::CameraNames();
    if (found.isEmpty())
        QVERIFY2(listed.startsWith(QStringLiteral("No camera found")), qPrintable(listed));
    else
        for (const QString& name : found) QVERIFY2(listed.contains(name), qPrintable(listed));
}

void AppVideoTest::recordAndStopWriteBothFilesUnderOneBaseName() {
    auto* record = Object<QQuickItem>("recordButton");
    auto* stop = Object<QQuickItem>("stopButton");
    auto* timer = Object<fsqt::TextElement>("timerText");
    auto* picture = Object<fsqt::WebcamPicture>("cameraPicture");
    QVERIFY(record->isVisible());
    QVERIFY(!stop->isVisible());
    QVERIFY(timer->text().endsWith(QStringLiteral("-00:00:00")));
    QVERIFY(FramesUntil([&] { return picture->framesShown() > 3; }));

    // With the plates silent Record asks first; No records nothing.
    QVERIFY(record->property("interactable").toBool());
    QCOMPARE(Object<QQuickItem>("recordNote")->property("text").toString(),
             QStringLiteral("No data from the plates: Record asks first"));
    auto* question = Object<QQuickItem>("recordQuestionDialog");
    // No subject is set: the first Record reminds once and records nothing; the next goes on.
    auto* reminder = Object<QQuickItem>("subjectReminder");
    QVERIFY(!reminder->isVisible());
    Click(record);
    Frame();
    QVERIFY(!question->isVisible());
    QVERIFY(reminder->isVisible());
    QCOMPARE(reminder->property("text").toString(),
             QStringLiteral("No subject is set: Record again to record without one, or pick the subject with Trial…"));
    QVERIFY(!capture_->isJilu() && capture_->canRecord());
    Click(record);
    Frame();
    QVERIFY(!reminder->isVisible());
    QVERIFY(question->isVisible());
    QCOMPARE(question->property("question").toString(),
             QStringLiteral("No data from the plates: their samples would keep the last values. Record anyway?"));
    QMetaObject::invokeMethod(question, "cancelled");
    Frame(3);
    QVERIFY(!question->isVisible());
    QVERIFY(!capture_->isJilu() && capture_->canRecord());
    footstation::test::LoopbackSender sender;
    for (const char* name : {"leftPlate", "rightPlate"}) {
        auto* plate = Object<fsqt::PlateLinkObject>(name);
        sender.Send(plate->link().BoundPort(), footstation::test::PlateDatagram(100, 100, 100, 100));
        QVERIFY(footstation::test::WaitFor([&] { return plate->link().weighingScaleQueue.Count() > 0; }));
    }
    Frame();
    QVERIFY(record->property("interactable").toBool());
    QVERIFY(!Object<QQuickItem>("recordNote")->isVisible());

    Click(record);  // both plates send: it starts unasked
    QVERIFY(!question->isVisible());
    // From the start the recording is in use: no deletion touches it.
    auto* recordings = Object<fsqt::VideoListPanelObject>("recordingsList");
    Frame();
    QVERIFY(!station_->recordingSession().baseName.empty());
    QCOMPARE(recordings->runningRecording(), QString::fromStdString(station_->recordingSession().baseName));
    QVERIFY(FramesUntil([&] { return capture_->isJilu(); }));
    QVERIFY(!record->isVisible());
    QVERIFY(stop->isVisible());
    QVERIFY(Object<QQuickItem>("recordingIndicator")->isVisible());
    // Film until more than two seconds of test time and a few dozen frames have passed.
    QVERIFY(FramesUntil([&] { return capture_->timer() > 2.2 && capture_->framesRecorded() >= 30; }));
    // The timer text and the big elapsed time both show the recording's seconds.
    QVERIFY(capture_->elapsed() != QStringLiteral("00:00:00"));
    QVERIFY2(timer->text().endsWith(QLatin1Char('-') + capture_->elapsed()), qPrintable(timer->text()));
    QCOMPARE(Object<QQuickItem>("elapsedText")->property("text").toString(), capture_->elapsed());

    const int listedBefore = Object<QObject>("recordingsList")->property("count").toInt();
    // The key shown on the button stops it as the button does.
    QVERIFY(stop->property("text").toString().contains(QStringLiteral("(F5)")));
    station_->Window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(station_->Window()));
    // Not while a dialog is open: the key goes unanswered and the recording runs on.
    for (const char* dialog : {"trialDialog", "calibrationDialog", "zeroDialog"}) {
        auto* shown = Object<QQuickItem>(dialog);
        shown->setVisible(true);
        Frame();
        QVERIFY2(shown->isVisible(), dialog);
        QTest::keyClick(station_->Window(), Qt::Key_F5);
        Frame(3);
        QVERIFY2(capture_->isJilu() && !capture_->canRecord(), dialog);
        shown->setVisible(false);
        Frame();
    }
    QTest::keyClick(station_->Window(), Qt::Key_F5);
    QVERIFY(FramesUntil([&] { return capture_->canRecord(); }));
    QVERIFY2(capture_->lastError().isEmpty(), qPrintable(capture_->lastError()));
    QVERIFY(record->isVisible());
    QVERIFY(!capture_->isJilu());
    Frame(2);  // the timer text follows at the next fixed step
    QVERIFY2(timer->text().endsWith(QStringLiteral("-00:00:00")), qPrintable(timer->text()));

    namespace stdfs = std::filesystem;
    const stdfs::path video = footstation::PathFromUtf8(capture_->lastVideoPath().toStdString());
    // As paths: on Windows the station's path may use / where the data root's has \.
    QCOMPARE(QString::fromStdString(footstation::PathToUtf8(video.parent_path().lexically_normal())),
             QString::fromStdString(footstation::PathToUtf8((dataRoot_.path() / "video").lexically_normal())));
    const stdfs::path data = dataRoot_.path() / "yalidian" / (video.filename().string() + ".txt");
    // The data file is written off the frame loop: it follows within a few frames.
    QVERIFY2(FramesUntil([&] { return stdfs::is_regular_file(data); }), data.string().c_str());
    std::string error;
    const auto info = footstation::ReadVideoFileInfo(video.string(), error);
    QVERIFY2(info.has_value(), error.c_str());
    QCOMPARE(info->codec, std::string("h264"));
    QCOMPARE(info->width, 900);
    QCOMPARE(info->height, 460);
    QVERIFY(info->frames >= 30);
    QVERIFY(footstation::test::ReadFile(data).rfind("{\"zuoList\":[{", 0) == 0);
    QVERIFY(Object<QQuickItem>("recordingStatus")->property("text").toString().contains(QString::fromStdString(video.filename().string())));
    // The new recording is listed once its data file is saved, without a restart.
    auto* list = Object<fsqt::VideoListPanelObject>("recordingsList");
    QVERIFY(FramesUntil([&] { return list->property("count").toInt() == listedBefore + 1; }));

    // "Saved recording_….mp4" and "Data file saved" each stay within the controls, apart.
    auto* saved = Object<QQuickItem>("recordingStatus");
    auto* dataSaved = Object<QQuickItem>("recorderStateText");
    QCOMPARE(dataSaved->property("text").toString(), QStringLiteral("Data file saved"));
    const auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    auto* controls = Object<QQuickItem>("recordingControls");
    QVERIFY(station_->Window()->grabWindow().save(QStringLiteral("app_video_saved.png")));  // to look at
    for (QQuickItem* text : {saved, dataSaved}) {
        QVERIFY(text->isVisible());
        QVERIFY(!text->property("truncated").toBool());
        QVERIFY(text->property("contentWidth").toReal() <= text->width() + 0.5);
        QVERIFY(sceneRect(controls).contains(sceneRect(text)));
    }
    QVERIFY(saved->property("lineCount").toInt() >= 2);  // the name breaks rather than runs off
    QVERIFY(!sceneRect(saved).intersects(sceneRect(dataSaved)));
    // The test pattern was asked for: the panel does not say that no camera was found.
    QCOMPARE(Object<QQuickItem>("cameraLabel")->property("text").toString(), QStringLiteral("Test pattern"));

    // Once that recording is deleted the saved texts no longer name it.
    list->deleteRow(static_cast<int>(list->count()) - 1);
    Frame();
    QCOMPARE(Object<fsqt::DeletePanelObject>("deletePanel")->deletePath(), QString::fromStdString(video.filename().string()));
    Object<fsqt::DeletePanelObject>("deletePanel")->confirm();
    Frame();
    QVERIFY(!stdfs::exists(video));
    QVERIFY(!saved->isVisible());
    QVERIFY(!dataSaved->isVisible());
    QVERIFY(!Object<QQuickItem>("recorderStatus")->isVisible());

    // The picture shows the camera (not a black panel), time-code strip and all.
    const QImage grab = station_->Window()->grabWindow();
    auto* place = Object<QQuickItem>("cameraPlace");
    const QPointF centre = SceneCentre(place) * (grab.width() / station_->Window()->width());
    const QColor middle = grab.pixelColor(centre.toPoint());
    QVERIFY2(middle != QColor(Qt::black), qPrintable(middle.name()));
    QVERIFY2(station_->QmlWarnings().isEmpty(), qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
}

// footstation --record: it records as soon as both plates send; a plate still silent 5 s after
// the camera was ready is asked about, as Record asks.
void AppVideoTest::recordAtStartWaitsForThePlatesThenAsks() {
    QVERIFY(FramesUntil([&] { return capture_->canRecord(); }));
    auto* question = Object<QQuickItem>("recordQuestionDialog");
    // F5 asks as Record does while the plates are silent; Escape answers No.
    station_->Window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(station_->Window()));
    QTest::keyClick(station_->Window(), Qt::Key_F5);
    Frame();
    QVERIFY(question->isVisible());
    QTest::keyClick(station_->Window(), Qt::Key_Escape);
    Frame(3);
    QVERIFY(!question->isVisible() && !capture_->isJilu());

    const double start = loop_->UnscaledTime();
    fsqt::RecordWhenReady(*station_);
    while (loop_->UnscaledTime() - start < 4.9) Frame();
    QVERIFY(!question->isVisible() && !capture_->isJilu());
    while (loop_->UnscaledTime() - start < 5.1) Frame();
    QVERIFY(question->isVisible());
    QCOMPARE(question->property("question").toString(),
             QStringLiteral("No data from the plates: their samples would keep the last values. Record anyway?"));
    QMetaObject::invokeMethod(question, "cancelled");
    Frame(3);
    QVERIFY(!capture_->isJilu() && capture_->canRecord());

    // With both plates sending it starts unasked.
    fsqt::RecordWhenReady(*station_);
    footstation::test::LoopbackSender sender;
    for (const char* name : {"leftPlate", "rightPlate"}) {
        auto* plate = Object<fsqt::PlateLinkObject>(name);
        sender.Send(plate->link().BoundPort(), footstation::test::PlateDatagram(100, 100, 100, 100));
        QVERIFY(footstation::test::WaitFor([&] { return plate->link().weighingScaleQueue.Count() > 0; }));
    }
    QVERIFY(FramesUntil([&] { return capture_->isJilu(); }));
    QVERIFY(!question->isVisible());
    capture_->stopRecording();
    QVERIFY(FramesUntil([&] { return capture_->canRecord(); }));
}

void AppVideoTest::cleanupTestCase() {
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(AppVideoTest)
void AppVideoTest::aPlateLinkDestroyedFirstIsForgotten() {
    // The scene's children go in any order: a plate link destroyed before the live measurement
    // left it holding the link (its teardown then wrote into the freed link's queue).
    fsqt::CaptureUIObject capture;
    auto* left = new fsqt::PlateLinkObject;
    fsqt::PlateLinkObject right;
    capture.setWeighingScale1(left);
    capture.setWeighingScale2(&right);
    delete left;
    QVERIFY(capture.weighingScale1() == nullptr);
    QVERIFY(capture.ui().weighingScale1 == nullptr);
    QCOMPARE(capture.ui().weighingScale2, &right.link());
}

#include "app_video_test.moc"
