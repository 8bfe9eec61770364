// The live page when a device falls silent: after half a second without a datagram a plate's
// marker and percentages are greyed, "no data" stands where its numbers were and the standing
// indicator says "no data" instead of claiming a person stands; the next datagram brings it all
// back. The engine's state is left as it was. A second device sending to a plate's port is named
// under the foot. A plate silent during a recording is shown at once, its span kept beside the
// recording and marked in the review. And a capture still running when the station ends is saved.

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <memory>

#include "qt/capture_ui_object.h"
#include "qt/my_capture_object.h"
#include "qt/plate_link_object.h"
#include "qt/trial_object.h"
#include "qt/station.h"
#include "recordings/utility.h"
#include "storage/silent_spans.h"
#include "gui_test_support.h"
#include "test_video.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

class LiveStaleTest : public QObject, footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void aSilentPlateIsShownAsSuchAndRecoversAtTheNextDatagram();
    void aSecondDeviceOnAPlatesPortIsNamedUnderItsFoot();
    void aRunningCaptureIsSavedWhenTheStationEnds();
    void aPlateSilentDuringARecordingIsShownKeptAndMarkedInTheReview();
    void aTrialOrAProtocolTrialWithASilentPlateAsksFirst();
    void cleanupTestCase();

private:
    void Send(fsqt::PlateLinkObject* plate, const std::string& datagram) {
        sender_->Send(plate->link().BoundPort(), datagram);
        QVERIFY(footstation::test::WaitFor([&] { return plate->link().ReceivedCount() > 0 && plate->link().weighingScaleQueue.Count() > 0; }));
    }
    // The text a ReadoutText draws.
    QString Drawn(const char* name) {
        for (QQuickItem* child : Object(name)->childItems())
            if (child->property("text").isValid()) return child->property("text").toString();
        return {};
    }

    // What every status of the plate shows: the status strip's and the diagnostics page's
    // summaries ("no data" while silent, else the rate).
    QStringList Summaries(const QString& plate) {
        QStringList out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->property("name").toString() == plate && item->property("summary").isValid())
                out << item->property("summary").toString();
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(station_->Window()->contentItem());  // Repeaters' items are in the item tree only
        return out;
    }
    // Every place that says whether the left plate is silent, by the one rule: the foot readout,
    // the plate's link (the status strip and the diagnostics page read it), the top bar's load and
    // the live measurement's steps (the silent spans, the trial notes, footctl).
    void ExpectLeftSilent(bool silent) {
        const footstation::WeighingScaleCaptureUI& ui = Object<fsqt::CaptureUIObject>("capture")->ui();
        QCOMPARE(left_->stale(), silent);
        QCOMPARE(left_->live(), !silent);
        QCOMPARE(Object("leftFoot")->property("live").toBool(), !silent);
        QCOMPARE(ui.PlateSilent(true), silent);
        QCOMPARE(Object<QObject>("trials")->property("leftLoadText").toString() == QStringLiteral("–"), silent);
        const QStringList summaries = Summaries(QStringLiteral("Left plate"));
        QCOMPARE(summaries.size(), 2);  // the status strip and the diagnostics page
        for (const QString& summary : summaries) QCOMPARE(summary == QStringLiteral("no data"), silent);
    }

    std::unique_ptr<footstation::test::LoopbackSender> sender_;
    fsqt::PlateLinkObject* left_ = nullptr;
    fsqt::PlateLinkObject* right_ = nullptr;
};

void LiveStaleTest::initTestCase() {
    fsqt::InstallationSettings s = LoopbackSettings();
    MakeStation(s);
    QVERIFY2(LoadAndShow(QSize(1280, 720)), qPrintable(Warnings()));
    Frame();
    left_ = Object<fsqt::PlateLinkObject>("leftPlate");
    right_ = Object<fsqt::PlateLinkObject>("rightPlate");
    sender_ = std::make_unique<footstation::test::LoopbackSender>();
}

void LiveStaleTest::aSilentPlateIsShownAsSuchAndRecoversAtTheNextDatagram() {
    const footstation::WeighingScaleCaptureUI& ui = Object<fsqt::CaptureUIObject>("capture")->ui();
    // Both plates loaded for over a second: a person stands.
    for (int i = 0; i < 60; ++i) {
        Send(left_, footstation::test::PlateDatagram(200, 200, 200, 200));
        Send(right_, footstation::test::PlateDatagram(200, 200, 200, 200));
        Frame();
    }
    QVERIFY(ui.isZhanding);
    QVERIFY(Object("leftFoot")->property("live").toBool());
    QCOMPARE(Object("feetCard")->property("subtitle").toString(), QStringLiteral("person standing"));
    QCOMPARE(Drawn("textZuoBili"), QStringLiteral("50%"));

    ExpectLeftSilent(false);
    // The left plate falls silent; the right goes on. 0.46 s: still live everywhere; from 0.5 s
    // (the installation's plate silence) silent everywhere at once.
    for (int i = 0; i < 23; ++i) {
        Send(right_, footstation::test::PlateDatagram(200, 200, 200, 200));
        Frame();
    }
    ExpectLeftSilent(false);
    for (int i = 0; i < 4; ++i) {
        Send(right_, footstation::test::PlateDatagram(200, 200, 200, 200));
        Frame();
    }
    ExpectLeftSilent(true);
    QVERIFY(left_->stale());
    QVERIFY(!right_->stale());
    QVERIFY(!Object("leftFoot")->property("live").toBool());
    QVERIFY(!Object("leftFootMarker")->property("live").toBool());
    QVERIFY(!Object("combinedMarker")->property("live").toBool());
    QVERIFY(Object("rightFoot")->property("live").toBool());
    QCOMPARE(Drawn("textZuoBili"), QStringLiteral("no data"));
    QCOMPARE(Drawn("textYouBili"), QStringLiteral("50%"));
    QCOMPARE(Object("feetCard")->property("subtitle").toString(), QStringLiteral("no data from the left plate"));
    QCOMPARE(Object("standingText")->property("text").toString(), QStringLiteral("No data from the left plate"));
    QCOMPARE(Object("recordNote")->property("text").toString(),
             QStringLiteral("No data from the left plate: Record asks first"));
    QVERIFY(Object("sliderZuoBili")->opacity() < 0.5);
    // The engine's state is what it was: the screen alone says the data is old.
    QVERIFY(ui.isZhanding);

    // The next datagram brings the plate back at once.
    Send(left_, footstation::test::PlateDatagram(200, 200, 200, 200));
    Send(right_, footstation::test::PlateDatagram(200, 200, 200, 200));
    Frame();
    QVERIFY(!left_->stale());
    ExpectLeftSilent(false);
    QCOMPARE(Drawn("textZuoBili"), QStringLiteral("50%"));
    QCOMPARE(Object("feetCard")->property("subtitle").toString(), QStringLiteral("person standing"));
    QCOMPARE(Object("standingText")->property("text").toString(), QStringLiteral("Person standing"));
}

void LiveStaleTest::aSecondDeviceOnAPlatesPortIsNamedUnderItsFoot() {
    Send(left_, footstation::test::PlateDatagram(100, 100, 100, 100));
    Frame();
    QCOMPARE(left_->warning(), QString());
    footstation::test::LoopbackSender second(0x7F000002);  // 127.0.0.2: another device
    second.Send(left_->link().BoundPort(), footstation::test::PlateDatagram(900, 900, 900, 900));
    QVERIFY(footstation::test::WaitFor([&] { return left_->link().RejectedSenderCount() > 0; }));
    Frame();
    const QString expected = QStringLiteral("two devices send to the left plate's port: taking 127.0.0.1, refusing 127.0.0.2");
    QCOMPARE(left_->warning(), expected);
    QCOMPARE(Object("leftFoot")->property("status").toString(), expected);
    QCOMPARE(right_->warning(), QString());
}

void LiveStaleTest::aRunningCaptureIsSavedWhenTheStationEnds() {
    footstation::WeighingScaleCaptureUI& ui = Object<fsqt::CaptureUIObject>("capture")->ui();
    std::filesystem::create_directories(dataRoot_.path() / "yalidian");
    ui.On_Start_Capture();
    Frame(10);
    QVERIFY(ui.isJilu);
    // Opened from the list while it is being recorded: it says so (its data file comes at the stop).
    QMetaObject::invokeMethod(station_->Window(), "openRecording", Q_ARG(QVariant, QVariant(QString::fromStdString(ui.captureBaseName))));
    QVERIFY(footstation::test::WaitFor([&] {
        Frame();
        return !Object<QObject>("review")->property("loading").toBool();
    }));
    QCOMPARE(Object("loadErrorText")->property("text").toString(),
             QStringLiteral("This recording is being recorded: its data is saved when the recording stops. Open it again then."));
    QMetaObject::invokeMethod(station_->Window(), "closeReview");
    Frame();
    QVERIFY(ui.isJilu);
    // Another recording whose data file is missing still cannot be read.
    QMetaObject::invokeMethod(station_->Window(), "openRecording", Q_ARG(QVariant, QVariant(QStringLiteral("recording_2020_01_01_00_00_00_000.mp4"))));
    QVERIFY(footstation::test::WaitFor([&] {
        Frame();
        return !Object<QObject>("review")->property("loading").toBool();
    }));
    QVERIFY(Object("loadErrorText")->property("text").toString().startsWith(QStringLiteral("The data of this recording cannot be read: ")));
    QMetaObject::invokeMethod(station_->Window(), "closeReview");
    Frame();    QCOMPARE(station_->SaveRunningCaptures(), 1);
    QVERIFY(!ui.isJilu);
    QCOMPARE(station_->SaveRunningCaptures(), 0);
    QVERIFY2(!ui.lastDataFilePath.empty() && std::filesystem::exists(ui.lastDataFilePath), ui.lastError.c_str());
    QCOMPARE(std::filesystem::path(ui.lastDataFilePath).parent_path(), dataRoot_.path() / "yalidian");
}

void LiveStaleTest::aPlateSilentDuringARecordingIsShownKeptAndMarkedInTheReview() {
    footstation::WeighingScaleCaptureUI& ui = Object<fsqt::CaptureUIObject>("capture")->ui();
    const std::string name = "recording_2024_03_07_12_00_00_000.mp4";
    const auto made = footstation::test::MakeStationVideo(dataRoot_.path() / "video" / name, 2);
    QVERIFY2(made.exitCode == 0, made.output.c_str());
    station_->recordingSession().baseName = name;
    const std::string d = footstation::test::PlateDatagram(200, 200, 200, 200);
    ui.On_Start_Capture();
    for (int i = 0; i < 20; ++i) {
        Send(left_, d);
        Send(right_, d);
        Frame();
    }
    auto* note = Object("recordNote");
    QVERIFY(!note->isVisible());
    // The right plate falls silent for 0.8 s: shown as soon as it counts as silent.
    for (int i = 0; i < 40; ++i) {
        Send(left_, d);
        Frame();
        if (right_->stale()) {
            QVERIFY(note->isVisible());
            QCOMPARE(note->property("text").toString(), QStringLiteral("No data from the right plate: its samples keep the last values"));
            QCOMPARE(Object("standingText")->property("text").toString(), QStringLiteral("No data from the right plate"));
            // The longest of its texts keeps the indicator clear of the trial's buttons beside it
            // (it grew over "▶ Trial"), and the text within the indicator.
            const auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
            const QRectF indicator = sceneRect(Object("standingIndicator"));
            QVERIFY(sceneRect(Object("startTrialButton")).right() < indicator.left());
            QVERIFY(indicator.contains(sceneRect(Object("standingText"))));
        }
    }
    QVERIFY(right_->stale());
    for (int i = 0; i < 40; ++i) {
        Send(left_, d);
        Send(right_, d);
        Frame();
    }
    QVERIFY(!note->isVisible());
    ui.On_Stop_Capture();
    QVERIFY(footstation::test::WaitFor([&] {
        Frame();
        return ui.recorderState == footstation::RecorderState::Saved;
    }));
    // Kept beside the recording: the right foot's samples 20 … 59.
    const std::vector<footstation::SilentSpan> expected{{true, 20, 60}};
    QCOMPARE(footstation::LoadSilentSpans(name) == expected, true);

    // The review marks the span on the recording's time line.
    QMetaObject::invokeMethod(station_->Window(), "openRecording", Q_ARG(QVariant, QVariant(QString::fromStdString(name))));
    QVERIFY(footstation::test::WaitFor([&] {
        Frame();
        return !Object<QObject>("review")->property("loading").toBool();
    }));
    auto* marks = Object("silentSpanMarks");
    QVERIFY(marks->isVisible());
    QCOMPARE(marks->property("count").toInt(), 1);
    QCOMPARE(marks->property("sampleCount").toInt(), 100);
    QQuickItem* mark = nullptr;
    for (QQuickItem* child : marks->childItems())
        if (child->objectName() == QLatin1String("silentSpanMark")) mark = child;
    QVERIFY(mark && mark->isVisible());
    QVERIFY(std::abs(mark->x() - marks->width() * 0.2) < 0.5);
    QVERIFY(std::abs(mark->width() - marks->width() * 0.4) < 0.5);
    // Its 40 samples hold the plate's last reading: the measures leave them out and say so.
    QCOMPARE(Object("silentSpansText")->property("text").toString(), QStringLiteral("▬ right plate silent"));
    QCOMPARE(Object("leftOutSummary")->property("text").toString(), QStringLiteral("⚠ right 40 samples left out"));
    QCOMPARE(Object("leftOutText")->property("text").toString(),
             QStringLiteral("⚠ Left out of the measures: right plate silent 0.40 s – 1.20 s (40 samples)"));
    QVERIFY(station_->Window()->grabWindow().save(QStringLiteral("live_stale_review.png")));
    QMetaObject::invokeMethod(station_->Window(), "closeReview");
    Frame();
}

void LiveStaleTest::aTrialOrAProtocolTrialWithASilentPlateAsksFirst() {
    auto* video = Object<fsqt::MyCaptureObject>("videoCapture");
    auto* trials = Object<fsqt::TrialObject>("trials");
    const footstation::WeighingScaleCaptureUI& ui = Object<fsqt::CaptureUIObject>("capture")->ui();
    QVERIFY(FramesUntil([&] { return video->canRecord(); }));
    auto* dialog = Object("recordQuestionDialog");
    const std::string d = footstation::test::PlateDatagram(200, 200, 200, 200);
    // Only the right plate sends, for longer than the plate silence.
    auto rightOnly = [&] {
        for (int i = 0; i < 30; ++i) {
            Send(right_, d);
            Frame();
        }
        QVERIFY(left_->stale() && !right_->stale());
    };
    const QString question = QStringLiteral("No data from the left plate: its samples would keep the last values. Record anyway?");

    // ▶ Trial: asked, and No records nothing.
    rightOnly();
    ClickAndFrame(Object("startTrialButton"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->property("question").toString(), question);
    Frame(5);
    QVERIFY(!video->isJilu() && !ui.isJilu && !trials->inTrial());
    QMetaObject::invokeMethod(dialog, "cancelled");
    Frame();
    QVERIFY(!dialog->isVisible());
    Frame(5);
    QVERIFY(!video->isJilu() && !trials->inTrial());

    // A protocol's trial: asked the same; "Record anyway" records it.
    QVERIFY(trials->addProtocolStep(QVariantMap{{QStringLiteral("stance"), QStringLiteral("feet together")},
                                                {QStringLiteral("vision"), QStringLiteral("open")},
                                                {QStringLiteral("surface"), QStringLiteral("firm")},
                                                {QStringLiteral("repeats"), QStringLiteral("1")}}));
    QCOMPARE(trials->saveDraftProtocol(QStringLiteral("Silent plate"), QStringLiteral("1")), QString());
    trials->setProtocol(QStringLiteral("Silent plate"));
    rightOnly();
    ClickAndFrame(Object("startTrialButton"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->property("question").toString(), question);
    QVERIFY(!video->isJilu());
    QMetaObject::invokeMethod(dialog, "confirmed");
    QVERIFY(FramesUntil([&] {
        Send(right_, d);
        return trials->inTrial();
    }));
    QVERIFY(!dialog->isVisible());
    // The timed trial ends itself; the recording is saved.
    QVERIFY(FramesUntil([&] {
        Send(right_, d);
        return !video->isJilu() && ui.recorderState == footstation::RecorderState::Saved;
    }));
    trials->setProtocol(QString());

    // With both plates sending nothing is asked.
    for (int i = 0; i < 5; ++i) {
        Send(left_, d);
        Send(right_, d);
        Frame();
    }
    QVERIFY(FramesUntil([&] { return video->canRecord(); }));
    Send(left_, d);
    Send(right_, d);
    ClickAndFrame(Object("recordButton"));  // no subject: the first Record reminds, the second goes on
    QVERIFY(Object("subjectReminder")->isVisible());
    ClickAndFrame(Object("recordButton"));
    QVERIFY(!dialog->isVisible());
    QVERIFY(FramesUntil([&] {
        Send(left_, d);
        Send(right_, d);
        return video->isJilu();
    }));
    video->stopRecording();
    QVERIFY(FramesUntil([&] { return video->canRecord(); }));
}

void LiveStaleTest::cleanupTestCase() {
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(LiveStaleTest)
#include "live_stale_test.moc"
