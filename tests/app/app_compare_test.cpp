// The review's trial report and the comparison of recordings in a real window: two data files in
// a temporary data root; the Report control writes a PDF whose text (poppler's pdftotext) holds the
// panel's figures, beside the recordings and never over another; the compare view lists the
// recordings, shows the chosen ones' measures and ratios as footctl compare gives them, closed
// over open when the conditions say so, and draws both stabilograms. Grabs PNGs to look at.

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "core/number_format.h"
#include "analysis/comparison.h"
#include "platform/folders.h"
#include "qt/balance_measures_object.h"
#include "qt/recording_comparison_object.h"
#include "qt/station.h"
#include "qt/trial_object.h"
#include "qt/trial_report_object.h"
#include "recordings/sqlite_catalogue.h"
#include "recordings/trial_keeper.h"
#include "storage/data_file.h"
#include "gui_test_support.h"
#include "support/swaying_recording.h"
#include "support/run_command.h"
#include "support/test_support.h"

// The module is a static plugin, so without this reference the linker may drop it and the scene's
// "import Footstation" would fail. The macro has to stand outside the namespaces.
Q_IMPORT_QML_PLUGIN(FootstationPlugin)

namespace {

using footstation::test::SceneCentre;

// The names carry the recording time, which the tests rely on twice: the report prints the first
// as 2024-03-07 10:11:12, and the comparison sorts them newest first, that is kOther (10:20),
// kClosed (10:13), kOpen (10:11). Each data file is the name with ".txt" added.
const char* kOpen = "recording_2024_03_07_10_11_12_123.mp4";
const char* kClosed = "recording_2024_03_07_10_13_00_000.mp4";
const char* kOther = "recording_2024_03_07_10_20_00_000.mp4";  // another subject's

// 20 s of a person swaying in a slow ellipse; `sway` times as far.
footstation::Pressure1 Recording(double sway) {
    // The two main recordings use different sways, 1.0 and 2.5. With equal ones a quotient and its
    // inverse would both be 1, and a division the wrong way round would pass.
    return footstation::test::SwayingRecording({.scale = sway, .leftX = 0.0, .leftY = 0.0, .wobble = 10.0});
}

// A whole PDF file: its header and its end-of-file mark. Where poppler's pdftotext cannot run (a
// Windows build under Wine cannot start a Linux program), this is what is checked of the report
// here; scripts/test-windows-app.sh reads a report footctl.exe wrote there with pdftotext.
bool IsPdf(const std::filesystem::path& file) {
    const std::string bytes = footstation::test::ReadFile(file.string());
    // The end mark is sought in the last 1024 bytes: from 3976 in a file of 5000. A shorter file
    // is searched from 0, since the unsigned subtraction would wrap to a huge position and find
    // nothing.
    return bytes.starts_with("%PDF-") && bytes.find("%%EOF", bytes.size() > 1024 ? bytes.size() - 1024 : 0) != std::string::npos;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and these build on one another:
// they share one station, window and data root, and the files, choices and trials one slot leaves
// are what the next starts from. Moving a slot, or running a later one alone, changes what it
// sees. QObject has to stay the first base for moc.
class AppCompareTest : public QObject, footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void reportWritesThePdfBesideTheRecordings();
    void compareShowsMeasuresAndRatios();
    void theCatalogueGivesSubjectConditionAndCalibration();
    void eitherOrderGivesOneQuotientOnScreenInThePdfAndInFootctl();
    void screenGrabsAndRaisedNoQmlWarning();
    void cleanupTestCase();

private:
    static QQuickItem* Item(QQuickItem* in, const QString& name) { return footstation::test::FindItem(in, name); }
    // A missing item gives "(no name)" instead of a null access, so a failed comparison names the
    // item it lacked, and a test can also assert that an item does not exist. An item that exists
    // but is blank gives an empty string, which is a different result.
    QString Text(const QString& name) {
        QQuickItem* t = Item(window_->contentItem(), name);
        return t ? t->property("text").toString() : QStringLiteral("(no %1)").arg(name);
    }
    // A failed QVERIFY here returns from this helper but not from the slot that called it; the
    // failure is recorded and the caller runs on. Events are processed before returning, so the
    // click's direct effects can be checked on the next line.
    void Click(QQuickItem* item) {
        QVERIFY(item);
        QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, SceneCentre(item).toPoint());
        QCoreApplication::processEvents();
    }
    // Formats an expected figure as the screen does: three decimals, or an en dash where the
    // measure has no value.
    static QString F3(const std::optional<double>& v) { return v ? QString::fromStdString(footstation::FormatFixed(*v, 3)) : QStringLiteral("–"); }

    std::unique_ptr<QObject> root_;
    // The same object as root_, which owns it. The raw pointers below are taken from that window's
    // objects and are not owned here; they dangle once root_ is reset.
    QQuickWindow* window_ = nullptr;
    fsqt::TrialReportObject* report_ = nullptr;
    fsqt::RecordingComparisonObject* comparison_ = nullptr;
    QObject* compareView_ = nullptr;
    // Null until theCatalogueGivesSubjectConditionAndCalibration makes it. The report and the
    // comparison are then given its address, so it has to outlive the window.
    std::unique_ptr<fsqt::TrialObject> trials_;
    // Kept in memory as well as written to files, so that the expected figures are worked out from
    // the source data, without going through the station's own reading.
    const footstation::Pressure1 open_ = Recording(1.0), closed_ = Recording(2.5);
    // Has to be the geometry the station works with under the settings in initTestCase; otherwise
    // the measures expected here would differ from those on screen.
    const footstation::PlateGeometry plates_{16.0, 30.0, 20.0};
};

// The data files are written before the window is made, because the measures panel is given its
// recording at creation. If a check fails here, Qt Test runs none of the test slots, so they may
// use the pointers without testing them.
void AppCompareTest::initTestCase() {
    std::filesystem::create_directories(dataRoot_.path() / "yalidian");
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is whole before anything reads it. Binary mode keeps Windows from changing the line ends.
    std::ofstream(dataRoot_.path() / "yalidian" / (std::string(kOpen) + ".txt"), std::ios::binary) << footstation::WriteDataFileText(open_);
    std::ofstream(dataRoot_.path() / "yalidian" / (std::string(kClosed) + ".txt"), std::ios::binary) << footstation::WriteDataFileText(closed_);

    fsqt::InstallationSettings s;
    s.dataRoot = DataRootSetting();
    MakeStation(s);
    // The engine has to know where the module's resources lie before the component below resolves
    // its import.
    station_->Engine().addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&station_->Engine());
    // The report control takes its measures from the panel, which shows the eyes-open recording,
    // so that is the recording the reports are about. The URL names this inline source in error
    // messages.
    component.setData(QByteArrayLiteral("import QtQuick\n"
                                        "import QtQuick.Window\n"
                                        "import Footstation\n"
                                        "Window {\n"
                                        "  width: 1920; height: 1000; visible: true; color: Theme.background\n"
                                        "  MeasuresPanel { id: panel; objectName: \"panel\"; x: 30; y: 30; recording: \"") +
                          QByteArray(kOpen) +
                          QByteArrayLiteral("\" }\n"
                                            "  ReportControl { objectName: \"reportControl\"; x: 1200; y: 40; measures: panel.measures }\n"
                                            "  CompareView { objectName: \"compareView\" }\n"
                                            "}\n"),
                      QUrl(QStringLiteral("qrc:/compare_test.qml")));
    // The caller owns what create() returns, and it outlives the local component. On an error in
    // the scene it is null, and the reason is in errorString().
    root_.reset(component.create());
    QVERIFY2(root_, qPrintable(component.errorString()));
    window_ = qobject_cast<QQuickWindow*>(root_.get());
    QVERIFY(window_);
    // Clicks and grabs need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QObject* control = window_->findChild<QObject*>(QStringLiteral("reportControl"));
    compareView_ = window_->findChild<QObject*>(QStringLiteral("compareView"));
    QVERIFY(control && compareView_);
    // The cast gives null when the property is absent or of another type, which the check below
    // catches.
    report_ = qvariant_cast<fsqt::TrialReportObject*>(control->property("report"));
    comparison_ = qvariant_cast<fsqt::RecordingComparisonObject*>(compareView_->property("comparison"));
    QVERIFY(report_ && comparison_);
}

void AppCompareTest::reportWritesThePdfBesideTheRecordings() {
#if !FOOTSTATION_HAVE_REPORT
    // A build without the report library (cairo) offers no "Report…".
    QVERIFY(!Item(window_->contentItem(), QStringLiteral("reportButton"))->isVisible());
    // Without the library write() refuses at once by returning false, and the message gives the
    // reason. The return then skips the rest of the slot, which is still compiled.
    QVERIFY(!report_->write());
    QVERIFY(report_->message().contains(QStringLiteral("no trial report")));
    return;
#endif
    // The suffix follows the whole recording name, extension included: "….mp4-report.pdf".
    const std::filesystem::path expected = dataRoot_.path() / "export" / (std::string(kOpen) + "-report.pdf");
    QVERIFY(Item(window_->contentItem(), QStringLiteral("reportButton"))->isVisible());
    Click(Item(window_->contentItem(), QStringLiteral("reportButton")));
    QVERIFY(report_->writing());  // on a worker thread: the screen keeps running
    // The macro runs the event loop while it waits, which lets the worker's result reach the
    // object; a plain sleep would not.
    QTRY_VERIFY_WITH_TIMEOUT(!report_->writing(), 10000);
    QVERIFY2(std::filesystem::exists(expected), qPrintable(report_->message()));
    QCOMPARE(Text(QStringLiteral("reportMessage")), QStringLiteral("Report written to %1").arg(QString::fromStdString(expected.string())));
    QVERIFY(IsPdf(expected));
#ifndef _WIN32
    // One figure is taken from each of combined, left and right, so a report that mixed up its
    // columns or left one out would be noticed.
    const footstation::BalanceMeasures m = footstation::RecordingMeasures(open_, plates_).MeasureAll();
    // The final "-" sends the text to standard output, where RunCommand collects it; -layout keeps
    // the table's columns in place.
    const footstation::test::CommandResult text = footstation::test::RunCommand("pdftotext -layout " + footstation::test::ShellQuote(expected.string()) + " -");
    QCOMPARE(text.exitCode, 0);
    for (const std::optional<double>& v : {m.combined.meanVelocityCmPerS, m.left.spectralMeanFrequencyHz, m.right.swayAreaCm2PerS})
        QVERIFY2(text.output.find(footstation::FormatFixed(*v, 3)) != std::string::npos, text.output.c_str());
    QVERIFY(text.output.find("2024-03-07 10:11:12") != std::string::npos);
    // Holds because no calibration file exists yet. A later slot writes one for this same
    // recording, so this one has to run before it.
    QVERIFY(text.output.find("not calibrated") != std::string::npos);
#endif
    // Again: a new file beside the first.
    QVERIFY(report_->write());
    QTRY_VERIFY_WITH_TIMEOUT(!report_->writing(), 10000);
    // The first report is still there from the click above, so the name gains a number instead of
    // the file being overwritten.
    QVERIFY(report_->path().endsWith(QStringLiteral("-report-2.pdf")));
    QVERIFY(std::filesystem::exists(dataRoot_.path() / "export" / (std::string(kOpen) + "-report-2.pdf")));
}

void AppCompareTest::compareShowsMeasuresAndRatios() {
    // Gives false if the view has no such method, so a renamed function fails here and not further
    // on.
    QVERIFY(QMetaObject::invokeMethod(compareView_, "open"));
    QCOMPARE(comparison_->available(), (QStringList{QString::fromLatin1(kClosed), QString::fromLatin1(kOpen)}));  // newest first
    QTRY_VERIFY(Item(window_->contentItem(), QStringLiteral("compareEntry_%1").arg(QLatin1String(kOpen))));
    Click(Item(window_->contentItem(), QStringLiteral("compareEntry_%1").arg(QLatin1String(kOpen))));
    Click(Item(window_->contentItem(), QStringLiteral("compareEntry_%1").arg(QLatin1String(kClosed))));
    // The chosen recordings keep the order of the clicks, and that order gives the column numbers
    // used below: kOpen is column 0, kClosed column 1.
    QCOMPARE(comparison_->chosen(), (QStringList{QString::fromLatin1(kOpen), QString::fromLatin1(kClosed)}));
    QTRY_VERIFY(!comparison_->loading());

    const footstation::BalanceMeasures a = footstation::RecordingMeasures(open_, plates_).MeasureAll();
    const footstation::BalanceMeasures b = footstation::RecordingMeasures(closed_, plates_).MeasureAll();
    // Divides the second argument by the first: here kClosed over kOpen, the "ratio to the first"
    // shown in column 1.
    const std::vector<footstation::NamedMeasure> ratios = footstation::MeasureRatios(a.combined, b.combined);
    QTRY_COMPARE(Text(QStringLiteral("compareCell_pathLengthCm_0")), F3(a.combined.pathLengthCm));
    QCOMPARE(Text(QStringLiteral("compareCell_pathLengthCm_1")), F3(b.combined.pathLengthCm));
    // Entry 12 is the ellipse area by its place in the list, as entry 9 below is the mean
    // velocity. A measure inserted before them shifts both numbers.
    QCOMPARE(Text(QStringLiteral("compareRatio_ellipseArea95Cm2_1")), F3(ratios[12].value));
    QCOMPARE(Text(QStringLiteral("ratioHeading")), QStringLiteral("Ratio to the first"));

    // The first eyes closed, the second open: closed over open, whichever was chosen first.
    comparison_->setConditions({{QString::fromLatin1(kOpen), QStringLiteral("eyes closed")}, {QString::fromLatin1(kClosed), QStringLiteral("Eyes open")}});
    // The labels are deliberately swapped against the recordings' names, and "Eyes open" has a
    // capital to show that case does not matter.
    QCOMPARE(Text(QStringLiteral("ratioHeading")), QStringLiteral("Romberg quotient (closed / open)"));
    // With the labels swapped, a is the closed one and b the open one, so closed over open is a
    // over b, and b goes first. The quotient stands in the closed recording's column, now column
    // 0.
    const std::vector<footstation::NamedMeasure> romberg = footstation::MeasureRatios(b.left, a.left);
    comparison_->setFoot(0);
    QTRY_COMPARE(Text(QStringLiteral("compareRatio_meanVelocityCmPerS_0")), F3(romberg[9].value));
    // The sample count has no row in the comparison table; the text is the helper's answer for an
    // item that is not there.
    QCOMPARE(Text(QStringLiteral("compareCell_samples_0")), QStringLiteral("(no compareCell_samples_0)"));
    // Back to both feet: the index is 0 for left, 1 for right and 2 for combined.
    comparison_->setFoot(2);

    QObject* plot = window_->findChild<QObject*>(QStringLiteral("comparisonPlot"));
    QVERIFY(plot);
    // One path for each of the two recordings compared.
    QTRY_COMPARE(plot->property("drawnPaths").toInt(), 2);

    // A recording that cannot be read says why, and is left out.
    comparison_->setChosen({QString::fromLatin1(kOpen), QStringLiteral("recording_gone.mp4")});
    QVERIFY(comparison_->loading());  // read on a worker thread: the screen keeps running
    QCOMPARE(comparison_->compared().size(), std::size_t{1});  // the first, read already
    QTRY_VERIFY(!comparison_->loading());
    QVERIFY2(comparison_->status().contains(QStringLiteral("recording_gone.mp4")), qPrintable(comparison_->status()));
    // Still one after loading: the failed recording adds a status message but no entry, and does
    // not disturb the one already read.
    QCOMPARE(comparison_->compared().size(), std::size_t{1});
    // Puts back the pair and drops the swapped labels, so that they do not reach the later slots.
    comparison_->setChosen({QString::fromLatin1(kOpen), QString::fromLatin1(kClosed)});
    comparison_->setConditions({});
}

// The trials of one subject, eyes open and eyes closed, and another subject's: the report prints
// the subject, the condition and the calibration the recording was made with; the comparison offers
// the chosen subject's recordings and heads the ratios as the trials' vision says.
void AppCompareTest::theCatalogueGivesSubjectConditionAndCalibration() {
    const std::filesystem::path data = dataRoot_.path() / "yalidian";
    std::ofstream(data / (std::string(kOther) + ".txt"), std::ios::binary) << footstation::WriteDataFileText(open_);
    {
        // The enclosing block closes this catalogue before TrialObject opens its own below.
        footstation::SqliteCatalogue catalogue{footstation::SqliteCatalogue::PathIn(dataRoot_.path())};
        QVERIFY2(catalogue.ok(), catalogue.error().c_str());
        footstation::Subject subject;
        subject.id = "S01";
        subject.name = "Anna Berg";
        // The catalogue's writing calls return the error text, so an empty string means success.
        QCOMPARE(catalogue.SaveSubject(subject), std::string());
        // Two trials share S01 and differ in vision, which is what a closed-over-open quotient
        // needs. S02 is used by a trial without being saved as a subject.
        for (const auto& [recording, subjectId, vision] : {std::tuple{kOpen, "S01", "open"}, std::tuple{kClosed, "S01", "closed"},
                                                           std::tuple{kOther, "S02", "open"}}) {
            footstation::Trial t;
            t.recording = recording;
            t.subjectId = subjectId;
            t.condition = {"feet together", vision, "firm", ""};
            QCOMPARE(catalogue.BeginTrial(t), std::string());
        }
    }
    footstation::StationCalibration calibration;
    calibration.left = footstation::PlateCalibration{0.05, "2024-03-01T09:00:00"};
    calibration.right = footstation::PlateCalibration{0.04, "2024-03-01T09:05:00"};
    // The calibration lies in a side file next to the data file, and just the eyes-open recording
    // gets one. Its factors 0.05 and 0.04 are what the report has to print as "left 0.0500, right
    // 0.0400 kg/unit".
    std::ofstream(footstation::CalibrationSideFile(data / (std::string(kOpen) + ".txt"))) << footstation::CalibrationFileText(calibration);
    trials_ = std::make_unique<fsqt::TrialObject>();
    QVERIFY(trials_->catalogue());

#if FOOTSTATION_HAVE_REPORT  // a build without the report library offers none (above)
    report_->setProperty("trials", QVariant::fromValue(trials_.get()));
    QVERIFY(report_->write());
    QTRY_VERIFY_WITH_TIMEOUT(!report_->writing(), 10000);
    // An empty path after writing means that no file came of it; the message then says why.
    QVERIFY2(!report_->path().isEmpty(), qPrintable(report_->message()));
    QVERIFY(IsPdf(report_->path().toStdString()));
#ifndef _WIN32
    const footstation::test::CommandResult text = footstation::test::RunCommand("pdftotext -layout " + footstation::test::ShellQuote(report_->path().toStdString()) + " -");
    QCOMPARE(text.exitCode, 0);
    // With both plates calibrated the report can give the load in kilograms, hence the last of
    // these texts.
    for (const char* shown : {"S01 Anna Berg", "feet together, eyes open, firm", "left 0.0500, right 0.0400 kg/unit, 2024-03-01",
                              "mean total load (kg)"})
        QVERIFY2(text.output.find(shown) != std::string::npos, (std::string(shown) + "\n" + text.output).c_str());
#endif
#endif

    // Typed conditions and an earlier choice would hide what is tested here: that the subject and
    // the heading come from the trials.
    comparison_->setConditions({});
    comparison_->setChosen({});
    comparison_->setTrials(trials_.get());
    // The third recording's file was written after the list was last read, so it has to be read
    // again.
    comparison_->refresh();
    const QStringList all{QString::fromLatin1(kOther), QString::fromLatin1(kClosed), QString::fromLatin1(kOpen)};
    QCOMPARE(comparison_->available(), all);
    // The picker names subject, condition, date and length (the subject, date and length on the first line).
    QTRY_VERIFY(Item(window_->contentItem(), QStringLiteral("compareEntryDetails_%1").arg(QLatin1String(kClosed))));
    QCOMPARE(Text(QStringLiteral("compareEntryDetails_%1").arg(QLatin1String(kClosed))),
             QStringLiteral("feet together, eyes closed, firm"));
    QVERIFY(comparison_->entries().at(1).toMap().value(QStringLiteral("subject")) == QStringLiteral("S01"));
    // The pointer and the place are kept to show that choosing a recording does not rebuild the
    // list. The pointer is compared first below, before it is used again, because a rebuilt list
    // would have deleted the item.
    QQuickItem* closedEntry = Item(window_->contentItem(), QStringLiteral("compareEntry_%1").arg(QLatin1String(kClosed)));
    const QPointF before = SceneCentre(closedEntry);
    Click(Item(window_->contentItem(), QStringLiteral("compareEntry_%1").arg(QLatin1String(kOpen))));
    // The first choice sets the subject. From then on the other subject's recording stays in the
    // list but is reported as not offered, and a click on it leaves the choice unchanged.
    QCOMPARE(comparison_->subject(), QStringLiteral("S01"));
    // Nothing moves under the pointer: every entry stays where it was; the other subject's is not offered.
    QCOMPARE(comparison_->available(), all);
    QCOMPARE(Item(window_->contentItem(), QStringLiteral("compareEntry_%1").arg(QLatin1String(kClosed))), closedEntry);
    QCOMPARE(SceneCentre(closedEntry), before);
    QCOMPARE(comparison_->notOffered(), QStringList{QString::fromLatin1(kOther)});
    Click(Item(window_->contentItem(), QStringLiteral("compareEntry_%1").arg(QLatin1String(kOther))));
    QCOMPARE(comparison_->chosen(), QStringList{QString::fromLatin1(kOpen)});
    Click(closedEntry);
    QTRY_VERIFY(!comparison_->loading());
    // No conditions were typed in this slot, so the heading can rest only on the vision stored
    // with the trials.
    QCOMPARE(Text(QStringLiteral("ratioHeading")), QStringLiteral("Romberg quotient (closed / open)"));
}

// The same two trials picked in either order: one quotient, closed over open, on the screen (its
// table led by the ellipse area, no signed positions), in the comparison PDF the screen writes
// and in footctl compare --json.
void AppCompareTest::eitherOrderGivesOneQuotientOnScreenInThePdfAndInFootctl() {
    const QString open = QString::fromLatin1(kOpen), closed = QString::fromLatin1(kClosed);
    const std::filesystem::path data = dataRoot_.path() / "yalidian";
    QJsonObject quotient;
#ifndef _WIN32
    // footctl compare --json of the same data root (under Wine the test cannot start footctl.exe:
    // the same component's figures stand in below).
    const footstation::test::CommandResult json = footstation::test::RunCommand(
        footstation::test::ShellQuote(footstation::test::kFootctl) + " compare --json --data-root " +
        footstation::test::ShellQuote(dataRoot_.path().string()) + " " + footstation::test::ShellQuote((data / (std::string(kOpen) + ".txt")).string()) +
        " " + footstation::test::ShellQuote((data / (std::string(kClosed) + ".txt")).string()));
    QCOMPARE(json.exitCode, 0);
    quotient = QJsonDocument::fromJson(QByteArray::fromStdString(json.output)).object()[QStringLiteral("rombergQuotient")].toObject();
    // A missing object would read as empty and its figures as 0, so it is ruled out here, before
    // it could turn into expected texts of "0.000".
    QVERIFY2(!quotient.isEmpty(), json.output.c_str());
#else
    {
        std::vector<footstation::AnalysedRecording> both;
        for (const char* name : {kOpen, kClosed})
            both.push_back(footstation::ReadAnalysedRecording(data / (std::string(name) + ".txt"), plates_, std::nullopt, std::nullopt,
                                                              trials_->catalogue()));
        const footstation::Comparison c = footstation::CompareRecordings(std::move(both));
        // Checked before the quotients are dereferenced below.
        QVERIFY(c.romberg);
        for (const footstation::Foot foot : footstation::kFeet) {
            QJsonObject measures;
            for (const footstation::NamedMeasure& n : *c.RombergQuotient(foot))
                if (n.value) measures.insert(QLatin1String(n.name), *n.value);
            // Builds the same nesting as the JSON, foot and then measure, so that the checks below
            // serve both builds. Measures without a value are left out.
            quotient.insert(QLatin1String(footstation::FootKey(foot)), measures);
        }
    }
#endif
    const QStringList keys{QStringLiteral("ellipseArea95Cm2"), QStringLiteral("pathLengthCm"), QStringLiteral("meanVelocityCmPerS"),
                           QStringLiteral("sdXCm"), QStringLiteral("sdYCm")};
    // The combined quotients as text, by measure, kept from the screen checks for the PDF check in
    // the same round.
    std::map<QString, QString> pdfExpected;
    for (const QStringList& order : {QStringList{open, closed}, QStringList{closed, open}}) {
        comparison_->setChosen(order);
        QTRY_VERIFY(!comparison_->loading());
        QTRY_COMPARE(Text(QStringLiteral("ratioHeading")), QStringLiteral("Romberg quotient (closed / open)"));
        // The column follows the order chosen: {open, closed} puts the closed one in column 1,
        // {closed, open} in column 0. The value must stay the same while its column moves.
        const int column = order.front() == closed ? 0 : 1;  // the eyes-closed condition's column
        QTRY_VERIFY(Item(window_->contentItem(), QStringLiteral("compareLabel_0")));
        QCOMPARE(Text(QStringLiteral("compareLabel_0")), QStringLiteral("95% ellipse area (cm²)"));
        for (const QString& absent : {QStringLiteral("meanXCm"), QStringLiteral("ellipseAngleDeg")})
            QVERIFY(!Item(window_->contentItem(), QStringLiteral("compareRatio_%1_%2").arg(absent).arg(column)));
        for (const char* foot : {"left", "right", "combined"}) {
            // Compared as std::string, since == on two char pointers would compare addresses and
            // not text.
            comparison_->setFoot(foot == std::string("left") ? 0 : foot == std::string("right") ? 1 : 2);
            for (const QString& key : keys) {
                const QString expected = F3(quotient[QLatin1String(foot)].toObject()[key].toDouble());
                QTRY_COMPARE(Text(QStringLiteral("compareRatio_%1_%2").arg(key).arg(column)), expected);
                // An empty string is required, so the cell has to exist and be blank; a missing
                // one would give "(no …)" and fail.
                QCOMPARE(Text(QStringLiteral("compareRatio_%1_%2").arg(key).arg(1 - column)), QString());  // open is divided by
                if (foot == std::string("combined")) pdfExpected[key] = expected;
            }
        }
#if FOOTSTATION_HAVE_REPORT
        Click(Item(window_->contentItem(), QStringLiteral("compareReportButton")));
        QVERIFY(comparison_->writingReport());
        QTRY_VERIFY_WITH_TIMEOUT(!comparison_->writingReport(), 10000);
        QVERIFY2(!comparison_->reportPath().isEmpty(), qPrintable(comparison_->reportMessage()));
        QCOMPARE(Text(QStringLiteral("compareReportMessage")), QStringLiteral("Report written to %1").arg(comparison_->reportPath()));
        // The path is turned from UTF-8 explicitly, because on Windows a plain narrow string would
        // be read in the local code page. The size is just a floor that an empty or broken-off
        // file would miss.
        QVERIFY(std::filesystem::file_size(footstation::PathFromUtf8(comparison_->reportPath().toStdString())) > 1000);
#ifndef _WIN32
        // Its text read back by pdftotext (a Linux program; a Windows build checks the file is there).
        const footstation::test::CommandResult text = footstation::test::RunCommand(
            "pdftotext -layout -f 2 -l 2 " + footstation::test::ShellQuote(comparison_->reportPath().toStdString()) + " -");
        QCOMPARE(text.exitCode, 0);
        const std::size_t heading = text.output.find("Romberg quotient (closed / open)");
        QVERIFY2(heading != std::string::npos, text.output.c_str());
        // Cut off at the heading, so that a row with the same label higher on the page is not
        // taken for the quotient's.
        const std::string table = text.output.substr(heading);
        for (const auto& [key, label] : {std::pair{"ellipseArea95Cm2", "95% ellipse area"}, std::pair{"pathLengthCm", "path length"},
                                         std::pair{"meanVelocityCmPerS", "mean velocity"}}) {
            // The line break before and the space after the label tie the match to the start of a
            // row and to the whole word.
            const std::size_t at = table.find(std::string("\n") + label + " ");
            QVERIFY2(at != std::string::npos, table.c_str());
            // The row without its line break: with the break before it at 10 and the next at 50,
            // 39 characters from 11. If no further break follows, the length is huge and substr
            // stops at the end of the text.
            const std::string line = table.substr(at + 1, table.find('\n', at + 1) - at - 1);
            // left, right, both feet: the last is the combined quotient the screen shows.
            QVERIFY2(line.ends_with(pdfExpected[QLatin1String(key)].toStdString()), (line + " / " + pdfExpected[QLatin1String(key)].toStdString()).c_str());
        }
#endif  // _WIN32
#endif
    }
}

// Runs after the other tests, so the warnings it checks are those gathered over all of them. The
// picture's path is a string literal set by the build.
void AppCompareTest::screenGrabsAndRaisedNoQmlWarning() {
    comparison_->setConditions({{QString::fromLatin1(kOpen), QStringLiteral("eyes open")}, {QString::fromLatin1(kClosed), QStringLiteral("eyes closed")}});
    QTRY_VERIFY(window_->isExposed());
    const QImage image = window_->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QStringLiteral(APP_COMPARE_PNG), "PNG"));
    QVERIFY2(station_->QmlWarnings().isEmpty(), qPrintable(station_->QmlWarnings().join(QLatin1Char('\n'))));
}

// The order matters: the window goes first, as its objects hold the address of trials_, and both
// go before the station, whose engine made the window. Closing the station returns the warnings,
// including those raised while things were taken down.
void AppCompareTest::cleanupTestCase() {
    root_.reset();
    trials_.reset();
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// Supplies main() with the application object and runs the slots. The moc file has to be included
// after it, as the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(AppCompareTest)
#include "app_compare_test.moc"
