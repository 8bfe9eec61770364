// The recorder on the station's screen: a recording that a crash cut off is recovered when the
// station starts and is listed, and a data file that cannot be written shows on the live page with a Retry
// control that writes it. The real scene in a real window (under a virtual X server), the frame
// loop on a test clock.

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "qt/capture_ui_object.h"
#include "qt/recordings_objects.h"
#include "qt/screen_row_model.h"
#include "qt/station.h"
#include "storage/capture_journal.h"
#include "storage/data_file.h"
#include "recordings/my_capture.h"
#include "storage/storage_layout.h"
#include "recordings/utility.h"
#include "gui_test_support.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace stdfs = std::filesystem;

class RecorderScreenTest : public QObject, footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void aCrashedRecordingIsRecoveredAtStartUp();
    void aFailedSaveShowsARetryThatWritesTheFile();
    void aDataFileSavedElsewhereShowsWhereAndComesBack();
    void twoStationsInOneProcessRecordIndependently();
    void cleanupTestCase();

private:
    void WaitForSave() {
        QVERIFY(footstation::test::WaitFor([&] {
            Frame();
            return capture_->recorderState() != QStringLiteral("saving");
        }));
    }

    const std::string crashed_ = "recording_2024_03_07_10_11_12_123.mp4";
    footstation::Pressure1 crashedSamples_;
    fsqt::CaptureUIObject* capture_ = nullptr;
};

void RecorderScreenTest::initTestCase() {
    // Nowhere to fall back to: a failed save stays failed.
    footstation::StorageLayout::SetPlatformFolders({});
    // What a crash left: a journal of three steps, its last entry torn, and the video.
    const stdfs::path data = dataRoot_.path() / "yalidian";
    stdfs::create_directories(data);
    stdfs::create_directories(dataRoot_.path() / "video");
    {
        std::ofstream journal(data / (crashed_ + ".journal"), std::ios::binary);
        journal << footstation::CaptureJournalFormat::kMagic;
        for (int i = 0; i < 3; ++i) {
            const footstation::WeighingScaleCapture left{1.0f * static_cast<float>(i), 2, 3, 4, 5, 6, 7, 8, 9};
            const footstation::WeighingScaleCapture right{-1.0f, 2, 3, 4, 5, 6, 7, 8, 9};
            const footstation::JournalEntry e = footstation::EncodeJournalEntry(left, right);
            journal.write(reinterpret_cast<const char*>(e.data()), i < 2 ? 76 : 40);
            if (i < 2) {
                crashedSamples_.zuoList.push_back(left);
                crashedSamples_.youList.push_back(right);
            }
        }
        std::ofstream(dataRoot_.path() / "video" / crashed_) << "fragmented video";
    }

    fsqt::InstallationSettings s = LoopbackSettings();
    MakeStation(s);
    QVERIFY2(LoadAndShow(QSize(1280, 720)), qPrintable(Warnings()));
    Frame();
    capture_ = Object<fsqt::CaptureUIObject>("capture");
}

void RecorderScreenTest::aCrashedRecordingIsRecoveredAtStartUp() {
    const stdfs::path data = dataRoot_.path() / "yalidian";
    // Recovered on a worker while the station runs, and listed when it is done.
    fsqt::ScreenRowModel* rows = Object<fsqt::VideoListPanelObject>("recordingsList")->rows();
    QVERIFY(rows);
    QVERIFY(footstation::test::WaitFor([&] {
        Frame();
        return stdfs::exists(data / (crashed_ + ".txt")) && rows->count() == 1;
    }));
    QVERIFY(!stdfs::exists(data / (crashed_ + ".journal")));
    QCOMPARE(footstation::test::ReadFile(data / (crashed_ + ".txt")), footstation::WriteDataFileText(crashedSamples_));
    QCOMPARE(footstation::test::ReadFile(dataRoot_.path() / "video" / crashed_), std::string("fragmented video"));
    // Listed as any other recording.
    QCOMPARE(rows->textAt(0, QStringLiteral("flieName")), QString::fromStdString(crashed_));
}

void RecorderScreenTest::aFailedSaveShowsARetryThatWritesTheFile() {
    auto* status = Object<QQuickItem>("recorderStatus");
    auto* retry = Object<QQuickItem>("retryDataFileButton");
    auto* text = Object<QQuickItem>("recorderStateText");
    clock_.Advance(0.002);
    footstation::RecordingSession& session = station_->recordingSession();
    footstation::Utility::GetPath(session, ".mp4");
    const std::string base = session.baseName;
    session.On_Start_Capture.Raise();
    Frame(10);
    QCOMPARE(capture_->recorderState(), QStringLiteral("capturing"));
    QVERIFY(status->isVisible() && !retry->isVisible());

    const stdfs::path data = dataRoot_.path() / "yalidian";
    capture_->ui().recorder.WaitIdle();  // its journal is made: the folder is not written meanwhile
    stdfs::remove_all(data);
    session.On_Stop_Capture.Raise();
    WaitForSave();
    QCOMPARE(capture_->recorderState(), QStringLiteral("failed"));
    QVERIFY(retry->isVisible());
    QVERIFY(station_->Window()->grabWindow().save(QStringLiteral(RECORDER_SCREEN_PNG), "PNG"));  // to look at
    QCOMPARE(text->property("text").toString(), QStringLiteral("Data file not saved"));
    // The reason is shown whole, wrapped, over the camera picture; the state and Retry stay
    // within the recording controls.
    auto* reason = Object<QQuickItem>("recordingDataError");
    QVERIFY(reason->isVisible());
    QCOMPARE(reason->property("text").toString(), "Data file: " + capture_->lastError());
    // In the station's words for a failed write, with the path (platform/file_error.h).
    QVERIFY2(capture_->lastError().contains(QString::fromStdString(footstation::PathToUtf8(data)) + QStringLiteral("/")) &&
                 capture_->lastError().contains(QStringLiteral(" was not saved: ")),
             qPrintable(capture_->lastError()));
    QVERIFY(!reason->property("truncated").toBool());
    QVERIFY(reason->property("lineCount").toInt() >= 2);
    const auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    QVERIFY(sceneRect(Object<QQuickItem>("cameraPlace")).contains(sceneRect(Object<QQuickItem>("errorBox"))));
    auto* controls = Object<QQuickItem>("recordingControls");
    for (QQuickItem* item : {text, retry}) QVERIFY(sceneRect(controls).contains(sceneRect(item)));

    stdfs::create_directories(data);
    QTest::mouseClick(station_->Window(), Qt::LeftButton, Qt::NoModifier,
                      retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint());
    WaitForSave();
    QCOMPARE(capture_->recorderState(), QStringLiteral("saved"));
    QVERIFY(!retry->isVisible());
    QVERIFY(!Object<QQuickItem>("errorBox")->isVisible());
    QCOMPARE(footstation::ReadDataFile(data / (base + ".txt")).zuoList->size(), std::size_t{10});
}

void RecorderScreenTest::aDataFileSavedElsewhereShowsWhereAndComesBack() {
    // The data folder is gone at the stop, the persistent data folder takes the file.
    footstation::test::TempDir persistent;
    footstation::StorageLayout::SetPlatformFolders({persistent.path() / "assets", persistent.path() / "persistent"});
    auto* text = Object<QQuickItem>("recorderStateText");
    clock_.Advance(0.002);
    footstation::RecordingSession& session = station_->recordingSession();
    footstation::Utility::GetPath(session, ".mp4");
    const std::string base = session.baseName;
    session.On_Start_Capture.Raise();
    Frame(10);
    const stdfs::path data = dataRoot_.path() / "yalidian";
    capture_->ui().recorder.WaitIdle();
    stdfs::remove_all(data);
    session.On_Stop_Capture.Raise();
    WaitForSave();
    QCOMPARE(capture_->recorderState(), QStringLiteral("saved elsewhere"));
    const stdfs::path elsewhere = persistent.path() / "persistent" / "yalidian" / (base + ".txt");
    QVERIFY(stdfs::exists(elsewhere));
    QCOMPARE(text->property("text").toString(), QStringLiteral("Data file saved elsewhere"));
    // Where it went is shown in full over the camera picture.
    const QString shown = Object<QQuickItem>("recordingDataError")->property("text").toString();
    QVERIFY2(shown.startsWith(QStringLiteral("Data file: in ") + QString::fromStdString(elsewhere.string())),
             qPrintable(shown));
    QVERIFY(station_->Window()->grabWindow().save(QStringLiteral(RECORDER_ELSEWHERE_PNG), "PNG"));  // to look at

    // The data folder is back: within the next retry the file is beside its video again.
    stdfs::create_directories(data);
    QVERIFY(footstation::test::WaitFor([&] {
        clock_.Advance(1.0);
        Frame();
        return capture_->recorderState() == QStringLiteral("saved");
    }));
    QCOMPARE(footstation::ReadDataFile(data / (base + ".txt")).zuoList->size(), std::size_t{10});
    QVERIFY(!stdfs::exists(elsewhere));
    footstation::StorageLayout::SetPlatformFolders({});
}

// Each station's captures are its own session's: a second station in the process hears nothing of
// the first one's start or stop, and records on its own.
void RecorderScreenTest::twoStationsInOneProcessRecordIndependently() {
    footstation::TestClock clock2;
    footstation::FrameLoop loop2(clock2);
    auto second = std::make_unique<fsqt::Station>(LoopbackSettings(), loop2);
    QVERIFY(second->Load());
    auto* capture2 = second->Window()->findChild<fsqt::CaptureUIObject*>(QStringLiteral("capture"));
    QVERIFY(capture2);
    auto both = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            clock2.Advance(0.02);
            second->Tick();
            Frame();
        }
    };
    both(1);
    clock_.Advance(0.002);
    footstation::RecordingSession& first = station_->recordingSession();
    footstation::RecordingSession& other = second->recordingSession();
    footstation::Utility::GetPath(first, ".mp4");
    first.On_Start_Capture.Raise();
    both(4);
    QVERIFY(capture_->ui().isJilu);
    QVERIFY(!capture2->ui().isJilu);  // the first station's start is not the second's
    QTest::qWait(5);  // a name of its own: recordings are named by the local time's milliseconds
    footstation::Utility::GetPath(other, ".mp4");
    QVERIFY(other.baseName != first.baseName);
    other.On_Start_Capture.Raise();
    both(3);
    first.On_Stop_Capture.Raise();  // the first stops; the second records on
    WaitForSave();
    QVERIFY(capture2->ui().isJilu);
    both(5);
    other.On_Stop_Capture.Raise();
    QVERIFY(footstation::test::WaitFor([&] {
        both(1);
        return capture2->recorderState() == QStringLiteral("saved");
    }));
    const stdfs::path data = dataRoot_.path() / "yalidian";
    QCOMPARE(footstation::ReadDataFile(data / (first.baseName + ".txt")).zuoList->size(), std::size_t{7});
    QCOMPARE(footstation::ReadDataFile(data / (other.baseName + ".txt")).zuoList->size(), std::size_t{8});
    second.reset();
    loop2.RemoveAll();
}

void RecorderScreenTest::cleanupTestCase() {
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(RecorderScreenTest)
#include "recorder_screen_test.moc"
