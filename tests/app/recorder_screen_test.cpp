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
    footstation::MyCapture::On_Start_Capture.Raise();
    Frame(10);
    QCOMPARE(capture_->recorderState(), QStringLiteral("capturing"));
    QVERIFY(status->isVisible() && !retry->isVisible());

    const stdfs::path data = dataRoot_.path() / "yalidian";
    capture_->ui().recorder.WaitIdle();  // its journal is made: the folder is not written meanwhile
    stdfs::remove_all(data);
    footstation::MyCapture::On_Stop_Capture.Raise();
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
    footstation::MyCapture::On_Start_Capture.Raise();
    Frame(10);
    const stdfs::path data = dataRoot_.path() / "yalidian";
    capture_->ui().recorder.WaitIdle();
    stdfs::remove_all(data);
    footstation::MyCapture::On_Stop_Capture.Raise();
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

void RecorderScreenTest::cleanupTestCase() {
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(RecorderScreenTest)
#include "recorder_screen_test.moc"
