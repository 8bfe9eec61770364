// The live page's recordings list in the real scene and window: recordings written into the data
// root beforehand are listed as rows 1, 2, …; a row opens its recording for review; delete and
// delete-all ask first and then remove the files and the rows; a list of 10 000 recordings makes
// items only for the rows in sight; and the scene raises no QML warning.

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qt/capture_ui_object.h"
#include "qt/recording_import_object.h"
#include "qt/recordings_objects.h"
#include "qt/station.h"
#include "measure/plate_calibration.h"
#include "recordings/sqlite_catalogue.h"
#include "recordings/trial_keeper.h"
#include "storage/data_file.h"
#include "storage/storage_layout.h"
#include "recordings/utility.h"
#include "gui_test_support.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

using footstation::test::SceneCentre;

namespace fsys = std::filesystem;

// An item by name in the visual tree (a view's delegates have no object parent to search).
QQuickItem* FindItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = FindItem(child, name)) return found;
    return nullptr;
}

void WriteFile(const fsys::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

}  // namespace

class AppRecordingsTest : public QObject, footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void recordingsAreListedAsNumberedRows();
    void openingARowShowsTheReviewAndHidesTheLiveLine();
    void silentSpanIsNamedInTheRowAndTheReviewsMeasures();
    void deletingOneAsksFirstThenRemovesItsFilesAndRow();
    void deletionsLeaveTheRecordingInProgressAlone();
    void deletingAllAsksFirstThenEmptiesTheList();
    void tenThousandRecordingsMakeItemsOnlyForTheRowsInSight();
    void importMakesARecordingAndOpensItInTheReview();
    void cleanupTestCase();

private:
    QQuickItem* Row(int i) {
        QQuickItem* row = FindItem(station_->Window()->contentItem(), QStringLiteral("recordingRow%1").arg(i));
        if (!row) qFatal("no row %d on the screen", i);
        return row;
    }
    QQuickItem* In(QQuickItem* parent, const char* name) { return FindItem(parent, QString::fromLatin1(name)); }
    // The names the rows show, in row order.
    QStringList Names() {
        QStringList names;
        for (int i = 0; i < rows_->count(); ++i) names << rows_->textAt(i, QStringLiteral("flieName"));
        return names;
    }
    // A recording as the station writes it: video, data file and the data file's side file.
    void Record(const std::string& name, int samples) {
        footstation::Pressure1 p;
        for (int k = 0; k < samples; ++k) {
            p.zuoList.push_back({0, 0, 30, 0, 0, 0, 0, 0, 0});
            p.youList.push_back({0, 0, 20, 0, 0, 0, 0, 0, 0});
        }
        WriteFile(video_ / name, "not a real video");
        WriteFile(data_ / (name + ".txt"), footstation::WriteDataFileText(p));
        WriteFile(data_ / (name + ".txt.meta"), "side file");
    }
    std::set<std::string> Files(const fsys::path& folder) {
        std::set<std::string> names;
        for (const auto& e : fsys::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }

    fsys::path video_ = dataRoot_.path() / "video";
    fsys::path data_ = dataRoot_.path() / "yalidian";
    fsqt::VideoListPanelObject* list_ = nullptr;
    fsqt::ScreenRowModel* rows_ = nullptr;
    QQuickItem* deleteDialog_ = nullptr;
    QQuickItem* allDeleteDialog_ = nullptr;
};

void AppRecordingsTest::initTestCase() {
    fsys::create_directories(video_);
    fsys::create_directories(data_);
    Record("recording_2024_03_07_10_11_12_123.mp4", 50);
    WriteFile(data_ / "recording_2024_03_07_10_11_12_123.mp4.silent", "left 10 40\n");
    WriteFile(data_ / "recording_2024_03_07_10_11_12_123.mp4.mat", "FSMATS1\n");  // its mats' frames
    Record("recording_2024_03_07_10_12_00_456.mp4", 80);
    {
        // Its trial (subject and condition) in the catalogue, and its plates calibrated with 0.125 and 0.08 kg a unit.
        footstation::SqliteCatalogue catalogue{footstation::SqliteCatalogue::PathIn(dataRoot_.path())};
        QVERIFY2(catalogue.ok(), catalogue.error().c_str());
        footstation::Subject subject;
        subject.id = "S07";
        subject.name = "Anna Berg";
        QCOMPARE(catalogue.SaveSubject(subject), std::string());
        footstation::Trial t;
        t.subjectId = "S07";
        t.recording = "recording_2024_03_07_10_12_00_456.mp4";
        t.condition = {"feet together", "closed", "foam", ""};
        QCOMPARE(catalogue.BeginTrial(t), std::string());
        footstation::StationCalibration calibration;
        calibration.left = footstation::PlateCalibration{0.125, "2024-03-01T09:00:00"};
        calibration.right = footstation::PlateCalibration{0.08, "2024-03-02T09:00:00"};
        WriteFile(footstation::CalibrationSideFile(data_ / "recording_2024_03_07_10_12_00_456.mp4.txt"),
                  footstation::CalibrationFileText(calibration));
    }
    Record("recording_2024_03_07_10_13_30_789.mp4", 20);
    fsys::create_directories(video_ / "recording_2024_03_07_10_14_00_000");  // 3D images
    WriteFile(video_ / "recording_2024_03_07_10_14_00_000" / "1.jpg", "jpg");

    fsqt::InstallationSettings s = LoopbackSettings();
    MakeStation(s);
    QVERIFY2(LoadAndShow(QSize(1600, 900)), qPrintable(Warnings()));
    Frame();

    list_ = Object<fsqt::VideoListPanelObject>("recordingsList");
    rows_ = list_->rows();
    QVERIFY(rows_);
    deleteDialog_ = Object<QQuickItem>("deleteDialog");
    allDeleteDialog_ = Object<QQuickItem>("allDeleteDialog");
}

void AppRecordingsTest::recordingsAreListedAsNumberedRows() {
    QCOMPARE(list_->count(), 4);
    QCOMPARE(rows_->count(), 4);
    // In name order (the order they were made in), numbered from 1; the side files are not listed.
    const QStringList expected{"recording_2024_03_07_10_11_12_123.mp4", "recording_2024_03_07_10_12_00_456.mp4",
                               "recording_2024_03_07_10_13_30_789.mp4", "recording_2024_03_07_10_14_00_000"};
    QCOMPARE(Names(), expected);
    // One line each: date and time from the name, duration from the data file, the kind.
    const struct {
        const char* when;
        const char* detail;
    } lines[] = {{"2024-03-07 10:11:12", "0:01 · video"},
                 {"2024-03-07 10:12:00", "0:02 · video"},
                 {"2024-03-07 10:13:30", "0:00 · video"},
                 {"2024-03-07 10:14:00", "3D images"}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(rows_->textAt(i, QStringLiteral("Name")), QString::number(i + 1));
        QVERIFY(Row(i)->isVisible());
        QCOMPARE(In(Row(i), "rowWhen")->property("text").toString(), QString::fromUtf8(lines[i].when));
        QCOMPARE(In(Row(i), "rowDetail")->property("text").toString(), QString::fromUtf8(lines[i].detail));
        // Each text on one line, within the row, clear of the row's buttons.
        for (const char* text : {"rowWhen", "rowDetail"}) {
            QQuickItem* t = In(Row(i), text);
            QCOMPARE(t->property("lineCount").toInt(), 1);
            QVERIFY(!t->property("truncated").toBool());
            QVERIFY(t->x() + t->width() <= In(Row(i), "openButton")->parentItem()->x());
        }
    }
    // The newest is in view.
    auto* view = Object<QQuickItem>("recordingsView");
    QVERIFY(Row(3)->y() + Row(3)->height() <= view->property("contentY").toReal() + view->height() + 0.5);
    QVERIFY(!deleteDialog_->isVisible());
    QVERIFY(!allDeleteDialog_->isVisible());
}

void AppRecordingsTest::openingARowShowsTheReviewAndHidesTheLiveLine() {
    auto* capture = Object<fsqt::CaptureUIObject>("capture");
    auto* livePage = Object<QQuickItem>("livePage");
    QVERIFY(capture->ui().pointLine && capture->ui().pointLine->ScreenObject()->Visible());
    QSignalSpy opened(livePage, SIGNAL(recordingOpened(QString)));
    ClickAndFrame(In(Row(1), "openButton"));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().toString(), Names().at(1));
    QVERIFY(!capture->ui().pointLine->ScreenObject()->Visible());
    QCOMPARE(list_->count(), 4);  // the list stays as it was
    // The review page replaced the live page and names who stood how, with the calibration.
    QVERIFY(Object<QQuickItem>("reviewPage")->isVisible() && !livePage->isVisible());
    QTRY_COMPARE(Object<QQuickItem>("recordingDetails")->property("text").toString(),
                 QStringLiteral("S07 Anna Berg · feet together, eyes closed, foam · calibrated left 0.1250, right 0.0800 kg/unit, 2024-03-01"));
    QVERIFY(!Object<QQuickItem>("recordingDetails")->property("truncated").toBool());
    // Back to the live page (which shows the line again).
    QMetaObject::invokeMethod(station_->Window(), "closeReview");
    QVERIFY(livePage->isVisible() && capture->ui().pointLine->ScreenObject()->Visible());
}

// The first recording's left plate was silent for samples 10 … 39: its row says so, and the
// review's measures leave those samples out and name the span.
void AppRecordingsTest::silentSpanIsNamedInTheRowAndTheReviewsMeasures() {
    const QString mark = QStringLiteral("⚠ left out: left plate silent 0.20 s – 0.80 s (30 samples)");
    QQuickItem* leftOut = In(Row(0), "rowLeftOut");
    QVERIFY(leftOut && leftOut->isVisible());
    QCOMPARE(leftOut->property("text").toString(), mark);
    QVERIFY(!leftOut->property("truncated").toBool());
    QVERIFY(leftOut->mapToItem(Row(0), QPointF(0, leftOut->height())).y() <= Row(0)->height());
    QVERIFY(!In(Row(1), "rowLeftOut")->isVisible());

    Object<QQuickItem>("recordingsView")->setProperty("contentY", 0);  // the first row in sight
    Frame();
    ClickAndFrame(In(Row(0), "openButton"));
    QQuickItem* review = Object<QQuickItem>("reviewPage");
    QVERIFY(review->isVisible());
    QTRY_COMPARE(In(review, "cell_samples_left")->property("text").toString(), QStringLiteral("20"));
    QCOMPARE(In(review, "recordingDetails")->property("text").toString(), QStringLiteral("no subject · no condition · not calibrated"));
    QCOMPARE(In(review, "cell_samples_right")->property("text").toString(), QStringLiteral("50"));
    QCOMPARE(In(review, "cell_samples_combined")->property("text").toString(), QStringLiteral("20"));
    // Beside the measures' summary, and in the measures panel with the span's times.
    QCOMPARE(In(review, "leftOutSummary")->property("text").toString(), QStringLiteral("⚠ left 30 samples left out"));
    QVERIFY(In(review, "leftOutSummary")->isVisible());
    ClickAndFrame(In(review, "measuresButton"));
    QQuickItem* text = In(review, "leftOutText");
    QVERIFY(text && text->isVisible());
    QCOMPARE(text->property("text").toString(),
             QStringLiteral("⚠ Left out of the measures: left plate silent 0.20 s – 0.80 s (30 samples)"));
    // Within the panel (kept beside the test for a look).
    QQuickItem* panel = In(review, "reviewMeasures");
    QVERIFY(station_->Window()->grabWindow().save(QStringLiteral(APP_RECORDINGS_PNG).replace(QStringLiteral(".png"), QStringLiteral("_measures.png"))));
    QVERIFY(text->mapToItem(panel, QPointF(0, text->height())).y() <= panel->height());
    QVERIFY(!text->property("truncated").toBool());
    ClickAndFrame(In(review, "measuresCloseButton"));
    QMetaObject::invokeMethod(station_->Window(), "closeReview");
    Frame();
}

void AppRecordingsTest::deletingOneAsksFirstThenRemovesItsFilesAndRow() {
    const std::string name = Names().at(0).toStdString();
    // Cancel leaves everything in place.
    ClickAndFrame(In(Row(0), "deleteButton"));
    QVERIFY(deleteDialog_->isVisible());
    ClickAndFrame(In(deleteDialog_, "cancelButton"));
    QVERIFY(!deleteDialog_->isVisible());
    QCOMPARE(list_->count(), 4);
    QVERIFY(fsys::exists(video_ / name));
    // Escape cancels as well.
    ClickAndFrame(In(Row(0), "deleteButton"));
    QVERIFY(deleteDialog_->isVisible());
    QTest::keyClick(station_->Window(), Qt::Key_Escape);
    Frame();
    QVERIFY(!deleteDialog_->isVisible());

    ClickAndFrame(In(Row(0), "deleteButton"));
    QVERIFY(deleteDialog_->isVisible());
    // The dialog as the operator sees it (kept beside the test for a look).
    QVERIFY(station_->Window()->grabWindow().save(QStringLiteral(APP_RECORDINGS_PNG)));
    ClickAndFrame(In(deleteDialog_, "confirmButton"));
    QVERIFY(!deleteDialog_->isVisible());
    QVERIFY(!fsys::exists(video_ / name));
    QVERIFY(!fsys::exists(data_ / (name + ".txt")));
    QVERIFY(!fsys::exists(data_ / (name + ".txt.meta")));
    QVERIFY(!fsys::exists(data_ / (name + ".silent")));
    QVERIFY(!fsys::exists(data_ / (name + ".mat")));
    QCOMPARE(Files(video_).size(), std::size_t(3));
    QCOMPARE(Files(data_).size(), std::size_t(4));
    QCOMPARE(list_->count(), 3);
    QVERIFY(!Names().contains(QString::fromStdString(name)));
    QCOMPARE(rows_->textAt(1, QStringLiteral("Name")), QStringLiteral("2"));
}

void AppRecordingsTest::deletionsLeaveTheRecordingInProgressAlone() {
    // A recording runs: its video is being written and its samples journalled.
    footstation::WeighingScaleCaptureUI& ui = Object<fsqt::CaptureUIObject>("capture")->ui();
    const std::string running = "recording_2024_03_07_11_00_00_000.mp4";
    station_->recordingSession().baseName = running;
    WriteFile(video_ / running, "video being written");
    ui.On_Start_Capture();
    Frame(5);
    ui.recorder.WaitIdle();
    QVERIFY(fsys::exists(data_ / (running + ".journal")));
    list_->refresh();
    Frame();
    const int row = static_cast<int>(Names().indexOf(QString::fromStdString(running)));
    QCOMPARE(row, 3);
    QCOMPARE(list_->runningRecording(), QString::fromStdString(running));

    // Its row's delete is not offered; asked all the same, it deletes nothing and says why.
    QVERIFY(!In(Row(row), "deleteButton")->property("interactable").toBool());
    list_->deleteRow(row);
    Frame();
    QVERIFY(deleteDialog_->isVisible());
    QVERIFY(deleteDialog_->property("detail").toString().contains(QStringLiteral("in progress")));
    ClickAndFrame(In(deleteDialog_, "confirmButton"));
    QVERIFY(deleteDialog_->isVisible());
    QVERIFY2(deleteDialog_->property("error").toString().contains(QStringLiteral("is being recorded")),
             qPrintable(deleteDialog_->property("error").toString()));
    QVERIFY(fsys::exists(video_ / running));
    ClickAndFrame(In(deleteDialog_, "cancelButton"));

    // Delete all says it leaves it alone, and does: its video and journal stay, and the samples
    // still reach their data file at the stop.
    ClickAndFrame(Object<QQuickItem>("deleteAllButton"));
    QVERIFY(allDeleteDialog_->property("detail").toString().contains(QStringLiteral("The recording in progress is left alone.")));
    ClickAndFrame(In(allDeleteDialog_, "confirmButton"));
    QVERIFY2(!allDeleteDialog_->isVisible(), qPrintable(allDeleteDialog_->property("error").toString()));
    QCOMPARE(Files(video_), std::set<std::string>{running});
    QCOMPARE(Files(data_), std::set<std::string>{running + ".journal"});
    QCOMPARE(Names(), QStringList{QString::fromStdString(running)});
    Frame(5);
    ui.On_Stop_Capture();
    QVERIFY(footstation::test::WaitFor([&] {
        Frame();
        return ui.recorderState == footstation::RecorderState::Saved;
    }));
    QCOMPARE(Files(data_), std::set<std::string>{running + ".txt"});
    QCOMPARE(list_->runningRecording(), QString());
    QVERIFY(In(Row(0), "deleteButton")->property("interactable").toBool());
}

void AppRecordingsTest::deletingAllAsksFirstThenEmptiesTheList() {
    auto* button = Object<QQuickItem>("deleteAllButton");
    ClickAndFrame(button);
    QVERIFY(allDeleteDialog_->isVisible());
    ClickAndFrame(In(allDeleteDialog_, "cancelButton"));
    QVERIFY(!allDeleteDialog_->isVisible());
    QCOMPARE(list_->count(), 1);

    ClickAndFrame(button);
    ClickAndFrame(In(allDeleteDialog_, "confirmButton"));
    QVERIFY(!allDeleteDialog_->isVisible());
    QCOMPARE(list_->count(), 0);
    QCOMPARE(rows_->count(), 0);
    QVERIFY(Files(video_).empty());
    QVERIFY(Files(data_).empty());
    QVERIFY(!button->property("interactable").toBool());
}

void AppRecordingsTest::importMakesARecordingAndOpensItInTheReview() {
    auto* importer = Object<fsqt::RecordingImportObject>("recordingImport");
    auto* livePage = Object<QQuickItem>("livePage");
    QVERIFY(Object<QQuickItem>("importButton")->isVisible());
    QSignalSpy opened(livePage, SIGNAL(recordingOpened(QString)));
    // A table without the feet's positions is refused, and the list says what is missing.
    const fsys::path table = fsys::path(dataRoot_.path()) / "forces.txt";
    WriteFile(table, "Time\tLGRF_Y\tRGRF_Y\n0\t300\t300\n");
    QVERIFY(importer->importPath(QString::fromStdString(table.string())));
    QTRY_VERIFY_WITH_TIMEOUT(!importer->busy(), 10000);
    QVERIFY(importer->failed());
    Frame();
    const QString refused = Object<QQuickItem>("importMessage")->property("text").toString();
    QVERIFY2(refused.contains(QStringLiteral("LCOP_X, LCOP_Z, RCOP_X and RCOP_Z")), qPrintable(refused));
    QCOMPARE(opened.count(), 0);

    // Another program's C3D: a new recording in the data folder, opened in the review.
    QVERIFY(importer->importPath(QStringLiteral(FOOTSTATION_FIXTURES_DIR "/c3d/two_platforms_type2.c3d")));
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 10000);
    const std::string name = opened.first().first().toString().toStdString();
    QCOMPARE(importer->recording(), QString::fromStdString(name));
    QVERIFY(fsys::exists(data_ / (name + ".txt")));
    QVERIFY(fsys::exists(data_ / (name + ".txt.meta")));
    QVERIFY(!fsys::exists(video_ / name));  // no video is made
    QCOMPARE(importer->message(), QStringLiteral("Imported two_platforms_type2.c3d: C3D, 2 force platforms of type 2, 25 samples"));
    QVERIFY(Object<QQuickItem>("reviewPage")->isVisible() && !livePage->isVisible());
    QMetaObject::invokeMethod(station_->Window(), "closeReview");
    QVERIFY(livePage->isVisible());
}

void AppRecordingsTest::tenThousandRecordingsMakeItemsOnlyForTheRowsInSight() {
    for (int k = 0; k < 10'000; ++k) WriteFile(video_ / ("recording_" + std::to_string(100'000 + k) + ".mp4"), "v");
    list_->refresh();
    Frame();
    QCOMPARE(rows_->count(), 10'000);
    auto* view = Object<QQuickItem>("recordingsView");
    auto delegates = [&] {
        int n = 0;
        for (QQuickItem* child : view->property("contentItem").value<QQuickItem*>()->childItems())
            if (child->objectName().startsWith(QStringLiteral("recordingRow"))) ++n;
        return n;
    };
    QVERIFY2(delegates() < 30, qPrintable(QString::number(delegates())));
    QMetaObject::invokeMethod(view, "positionViewAtEnd");
    Frame();
    QVERIFY(delegates() < 30);
    QCOMPARE(Row(9999)->property("name").toString(), QStringLiteral("10000"));

    // Deleting a row far down keeps the list where it was.
    view->setProperty("contentY", 400'000);
    Frame();
    QQuickItem* row = nullptr;  // a row wholly in sight
    for (QQuickItem* child : view->property("contentItem").value<QQuickItem*>()->childItems())
        if (child->objectName().startsWith(QStringLiteral("recordingRow")) && child->y() >= 400'000 &&
            child->y() + child->height() <= 400'000 + view->height())
            row = child;
    QVERIFY(row);
    const QString name = row->property("flieName").toString();
    ClickAndFrame(In(row, "deleteButton"));
    ClickAndFrame(In(deleteDialog_, "confirmButton"));
    QCOMPARE(rows_->count(), 9'999);
    QVERIFY(!Names().contains(name));
    QCOMPARE(view->property("contentY").toReal(), 400'000.0);
}

void AppRecordingsTest::cleanupTestCase() {
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(AppRecordingsTest)

#include "app_recordings_test.moc"
