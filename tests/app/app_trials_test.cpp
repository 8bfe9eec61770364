// The trial and calibration dialogs in the real window, on real datagrams: the calibration walks
// through both steps for each plate and refuses a silent plate; the trial dialog keeps the subject
// and condition for the next recording, and a protocol says which trial is next.

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <filesystem>
#include <fstream>
#include <memory>

#include "gui_test_support.h"
#include "measure/plate_calibration.h"
#include "platform/folders.h"
#include "qt/balance_measures_object.h"
#include "recordings/protocol.h"
#include "recordings/trial_keeper.h"
#include "storage/data_file.h"
#include "qt/plate_link_object.h"
#include "qt/station.h"
#include "qt/trial_object.h"
#include "support/test_support.h"

Q_IMPORT_QML_PLUGIN(FootstationPlugin)

class TrialsTest : public QObject, footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void theCalibrationDialogWalksEachPlateThroughBothSteps();
    void theTrialDialogKeepsTheSubjectAndConditionForTheNextRecording();
    void rowsShowTheirTrialTheSearchHidesOthersAndDeletionTakesTheTrial();
    void theReviewsMeasuresAndExportUseTheRecordingsOwnCalibration();
    void pipesAsTheSettingsAndProtocolsFilesStillOpenTheWindowAndSaySo();
    void cleanupTestCase();

private:
    // An item of the item tree under `in` by name (rows and choices are made by views).
    QQuickItem* Find(QQuickItem* in, const QString& name) {
        for (QQuickItem* child : in->childItems()) {
            if (child->objectName() == name) return child;
            if (QQuickItem* found = Find(child, name)) return found;
        }
        return nullptr;
    }
    // `frames` frames with the given datagrams (none for a silent plate).
    void Feed(int frames, const std::string& left, const std::string& right) {
        for (int i = 0; i < frames; ++i) {
            if (!left.empty()) sender_->Send(left_->link().BoundPort(), left);
            if (!right.empty()) sender_->Send(right_->link().BoundPort(), right);
            QVERIFY(footstation::test::WaitFor([&] {
                return (left.empty() || left_->link().weighingScaleQueue.Count() > 0) &&
                       (right.empty() || right_->link().weighingScaleQueue.Count() > 0);
            }));
            Frame();
        }
    }
    // A choice button of a dialog: made by a Repeater, so found in the item tree, not among the
    // window's QObject children.
    QQuickItem* Choice(const QString& name, QQuickItem* in = nullptr) {
        if (!in) in = station_->Window()->contentItem();
        for (QQuickItem* child : in->childItems()) {
            if (child->objectName() == "choice_" + name && child->isVisible()) return child;
            if (QQuickItem* found = Choice(name, child)) return found;
        }
        return nullptr;
    }
    QString Text(const char* name) { return Object(name)->property("text").toString(); }
    void Grab(const char* file) {
        QTest::qWait(300);  // the buttons' colour animations run on real time: the picture only
        const QImage image = station_->Window()->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QString::fromLatin1(file)));
    }

    std::unique_ptr<footstation::test::LoopbackSender> sender_;
    fsqt::PlateLinkObject* left_ = nullptr;
    fsqt::PlateLinkObject* right_ = nullptr;
    fsqt::TrialObject* trials_ = nullptr;
};

void TrialsTest::initTestCase() {
    MakeStation(LoopbackSettings());
    QVERIFY2(LoadAndShow(QSize(1600, 900)), qPrintable(Warnings()));
    Frame();
    left_ = Object<fsqt::PlateLinkObject>("leftPlate");
    right_ = Object<fsqt::PlateLinkObject>("rightPlate");
    trials_ = Object<fsqt::TrialObject>("trials");
    sender_ = std::make_unique<footstation::test::LoopbackSender>();
}

void TrialsTest::theCalibrationDialogWalksEachPlateThroughBothSteps() {
    const std::string empty = footstation::test::PlateDatagram(10, 10, 10, 10);    // 4 units
    const std::string loaded = footstation::test::PlateDatagram(510, 510, 510, 510);  // 204 units
    QCOMPARE(Text("calibrationFlag"), QStringLiteral("Plates not calibrated: loads in units"));
    QVERIFY(Text("leftLoad").endsWith(QStringLiteral(" units")));
    QVERIFY(!Object("calibrationDialog")->isVisible());
    ClickAndFrame(Object("calibrateButton"));
    QVERIFY(Object("calibrationDialog")->isVisible());
    QVERIFY2(!Object("takeLoadedButton")->property("interactable").toBool(), "the empty reading comes first");

    // Left plate: empty, then 20 kg on it.
    ClickAndFrame(Object("takeEmptyButton"));
    Feed(110, empty, empty);
    QVERIFY2(Text("calibrationMessage").startsWith(QStringLiteral("Left plate empty: 4.0 units")),
             qPrintable(Text("calibrationMessage")));
    QCOMPARE(Text("leftFootLoad"), QStringLiteral("Left foot · load 4.0 total units"));  // not kg before a calibration
    QVERIFY(Object("takeLoadedButton")->property("interactable").toBool());
    // A mass typed ten times too large is refused with the reason, and nothing is stored.
    QVERIFY(!Object("takeCheckButton")->isVisible());
    Object("massField")->setProperty("text", QStringLiteral("200"));
    ClickAndFrame(Object("takeLoadedButton"));
    Feed(110, loaded, empty);
    QVERIFY2(Text("calibrationMessage").startsWith(QStringLiteral("Left plate refused: a factor of 1 kg per unit is outside the left plate's plausible 0.04 … 0.25 kg per unit")),
             qPrintable(Text("calibrationMessage")));
    QVERIFY(!footstation::LoadCalibration(dataRoot_.path()).left);
    Object("massField")->setProperty("text", QStringLiteral("20"));
    ClickAndFrame(Object("takeLoadedButton"));
    Feed(110, loaded, empty);
    QCOMPARE(Text("calibrationMessage"), QStringLiteral("Left plate calibrated: 0.1 kg per unit. Check it with a known mass below."));
    // The check with a known mass: what the plate now reads for it.
    QVERIFY(Object("takeCheckButton")->isVisible());
    Object("checkMassField")->setProperty("text", QStringLiteral("20"));
    ClickAndFrame(Object("takeCheckButton"));
    Feed(110, loaded, empty);
    QCOMPARE(Text("checkText"), QStringLiteral("Left plate reads 20.00 kg for 20 kg (+0.0 %): the calibration holds."));
    // A factor 20 % off the last is asked about; discarded, the plate keeps its last.
    Object("massField")->setProperty("text", QStringLiteral("24"));
    ClickAndFrame(Object("takeLoadedButton"));
    Feed(110, loaded, empty);
    QVERIFY2(Text("calibrationMessage").contains(QStringLiteral("would change by +20 %")), qPrintable(Text("calibrationMessage")));
    QVERIFY(Object("rejectChangeButton")->isVisible());
    ClickAndFrame(Object("rejectChangeButton"));
    QVERIFY(!Object("rejectChangeButton")->isVisible());
    QCOMPARE(footstation::LoadCalibration(dataRoot_.path()).left->kgPerUnit, 0.1);
    QVERIFY2(Text("calibrationFlag").startsWith(QStringLiteral("Plates not calibrated")), "one plate is not enough");
    // Each foot's card in kg only with its own plate's calibration.
    QCOMPARE(Text("leftFootLoad"), QStringLiteral("Left foot · load 20.4 kg · 200 N"));
    QCOMPARE(Text("rightFootLoad"), QStringLiteral("Right foot · load 4.0 total units"));

    // Right plate: a silent plate is refused; then both steps with 10 kg.
    ClickAndFrame(Choice(QStringLiteral("right")));
    ClickAndFrame(Object("takeEmptyButton"));
    Feed(110, empty, "");
    QCOMPARE(Text("calibrationMessage"), QStringLiteral("Right plate: the plate sends nothing: check its cable and power."));
    ClickAndFrame(Object("takeEmptyButton"));
    Feed(110, empty, empty);
    Object("massField")->setProperty("text", QStringLiteral("10"));
    ClickAndFrame(Object("takeLoadedButton"));
    Feed(110, empty, loaded);
    QCOMPARE(Text("calibrationMessage"), QStringLiteral("Right plate calibrated: 0.05 kg per unit. Check it with a known mass below."));
    QCOMPARE(Text("calibrationFlag"), QStringLiteral("Plates calibrated today"));
    Feed(2, loaded, loaded);
    QVERIFY2(Text("leftLoad").contains(QStringLiteral("20.4 kg · 200 N")), qPrintable(Text("leftLoad")));
    QVERIFY2(Text("rightLoad").contains(QStringLiteral("10.2 kg · 100 N")), qPrintable(Text("rightLoad")));
#ifdef APP_TRIALS_PNG_DIR
    Grab(APP_TRIALS_PNG_DIR "/app_calibration.png");
#endif
    const footstation::StationCalibration stored = footstation::LoadCalibration(dataRoot_.path());
    QVERIFY(stored.Complete());
    QCOMPARE(stored.left->kgPerUnit, 0.1);
    QCOMPARE(stored.right->kgPerUnit, 0.05);
    ClickAndFrame(Object("closeCalibrationButton"));
    QVERIFY(!Object("calibrationDialog")->isVisible());
}

void TrialsTest::theTrialDialogKeepsTheSubjectAndConditionForTheNextRecording() {
    ClickAndFrame(Object("trialButton"));
    QVERIFY(Object("trialDialog")->isVisible());
    Object("subjectIdField")->setProperty("text", QStringLiteral("P-42"));
    Object("subjectNameField")->setProperty("text", QStringLiteral("Ada Example"));
    Object("subjectMassField")->setProperty("text", QStringLiteral("40"));
    ClickAndFrame(Choice(QStringLiteral("tandem")));
    ClickAndFrame(Choice(QStringLiteral("closed")));
    ClickAndFrame(Choice(QStringLiteral("foam")));
    Object("lengthField")->setProperty("text", QStringLiteral("30"));
#ifdef APP_TRIALS_PNG_DIR
    Grab(APP_TRIALS_PNG_DIR "/app_trial.png");
#endif
    ClickAndFrame(Object("keepTrialButton"));
    QVERIFY(!Object("trialDialog")->isVisible());
    QCOMPARE(Text("nextTrial"), QStringLiteral("Subject P-42 · tandem, eyes closed, foam · 30 s"));
    const footstation::TrialKeeper& keeper = trials_->keeper();
    QCOMPARE(keeper.subjectId, std::string("P-42"));
    QCOMPARE(keeper.condition.vision, std::string("closed"));
    QCOMPARE(keeper.trialSeconds, 30.0);
    const std::optional<footstation::Subject> subject = trials_->catalogue()->FindSubject("P-42");
    QVERIFY(subject && subject->massKg == 40.0 && subject->name == "Ada Example");
    // With the body mass known, the loads also read as a share of it.
    Feed(2, footstation::test::PlateDatagram(510, 510, 510, 510), footstation::test::PlateDatagram(510, 510, 510, 510));
    QVERIFY2(Text("leftLoad").endsWith(QStringLiteral("20.4 kg · 200 N · 51 %")), qPrintable(Text("leftLoad")));
    // Standing, the plates weigh 30.6 kg of the 40 registered: flagged in the top bar.
    Feed(70, footstation::test::PlateDatagram(510, 510, 510, 510), footstation::test::PlateDatagram(510, 510, 510, 510));
    QCOMPARE(Text("calibrationFlag"), QStringLiteral("Weighs 30.6 kg, registered 40.0 kg (-24 %)"));
    QVERIFY2(trials_->bodyWeightWarning().startsWith(QStringLiteral("the plates weigh 30.6 kg, the subject's registered body mass is 40.0 kg (-24 %)")),
             qPrintable(trials_->bodyWeightWarning()));

    // Opened again, the dialog shows the last choice; a protocol then hands out the conditions.
    ClickAndFrame(Object("trialButton"));
    QCOMPARE(Object("subjectIdField")->property("text").toString(), QStringLiteral("P-42"));
    QCOMPARE(Object("subjectNameField")->property("text").toString(), QStringLiteral("Ada Example"));
    QCOMPARE(Object("visionRow")->property("value").toString(), QStringLiteral("closed"));
    ClickAndFrame(Choice(QStringLiteral("Romberg")));
    ClickAndFrame(Object("keepTrialButton"));
    QCOMPARE(Text("nextTrial"), QStringLiteral("Romberg: trial 1 of 6, feet together, eyes open, firm"));
    QCOMPARE(keeper.trialSeconds, 30.0);

    // The operator's own protocol: two conditions, saved, then offered beside Romberg.
    ClickAndFrame(Object("trialButton"));
    ClickAndFrame(Choice(QStringLiteral("Romberg")));  // picked again: no protocol
    Object("protocolNameField")->setProperty("text", QStringLiteral("Foam pair"));
    Object("repeatsField")->setProperty("text", QStringLiteral("2"));
    ClickAndFrame(Object("addStepButton"));             // tandem, eyes closed, foam × 2
    ClickAndFrame(Choice(QStringLiteral("open")));
    Object("repeatsField")->setProperty("text", QStringLiteral("1"));
    ClickAndFrame(Object("addStepButton"));             // tandem, eyes open, foam × 1
    ClickAndFrame(Object("saveProtocolButton"));
    QCOMPARE(Text("trialDialogError"), QString());
    ClickAndFrame(Choice(QStringLiteral("Foam_pair")));
    ClickAndFrame(Object("keepTrialButton"));
    QCOMPARE(Text("nextTrial"), QStringLiteral("Foam pair: trial 1 of 3, tandem, eyes closed, foam"));
    const std::vector<footstation::Protocol> saved = footstation::LoadProtocols(dataRoot_.path());
    QCOMPARE(saved.size(), std::size_t{2});
    QCOMPARE(saved[1].steps.size(), std::size_t{2});
    QCOMPARE(saved[1].trialSeconds, 30.0);
}

void TrialsTest::rowsShowTheirTrialTheSearchHidesOthersAndDeletionTakesTheTrial() {
    footstation::Catalogue& db = *trials_->catalogue();
    QCOMPARE(db.SaveSubject({"Q-7", "Bo Sample", {}, "", {}, {}}), std::string());
    const std::string names[] = {"recording_2024_03_07_10_00_00_000.mp4", "recording_2024_03_07_11_00_00_000.mp4"};
    const std::string subjects[] = {"P-42", "Q-7"};
    for (int i = 0; i < 2; ++i) {
        std::ofstream(dataRoot_.path() / "video" / names[i]) << "v";
        std::ofstream(dataRoot_.path() / "yalidian" / (names[i] + ".txt")) << "{}";
        footstation::Trial t;
        t.recording = names[i];
        t.subjectId = subjects[i];
        t.condition = {"tandem", i ? "open" : "closed", "firm", ""};
        QCOMPARE(db.BeginTrial(t), std::string());
    }
    QMetaObject::invokeMethod(Object<QObject>("recordingsList"), "refresh");
    Frame();
    QQuickItem* content = station_->Window()->contentItem();
    // The shown row of a recording (a row that the view keeps for reuse is hidden).
    auto rowOf = [&](const std::string& name) -> QQuickItem* {
        for (int i = 0; i < 2; ++i) {
            QQuickItem* row = Find(content, QStringLiteral("recordingRow%1").arg(i));
            if (row && row->isVisible() && row->property("flieName").toString().toStdString() == name) return row;
        }
        return nullptr;
    };
    QVERIFY(rowOf(names[0]) && rowOf(names[1]));
    QCOMPARE(Find(rowOf(names[0]), "rowTrial")->property("text").toString(), QStringLiteral("P-42 · tandem, eyes closed, firm"));
    QCOMPARE(Find(rowOf(names[1]), "rowTrial")->property("text").toString(), QStringLiteral("Q-7 · tandem, eyes open, firm"));

    // The search shows Bo Sample's recording alone; its ✕ deletes that one, not the list's first.
    Object("recordingsSearch")->setProperty("text", QStringLiteral("sample"));
    Frame();
    QVERIFY(!rowOf(names[0]) || !rowOf(names[0])->isVisible());
    QVERIFY(rowOf(names[1]) && rowOf(names[1])->isVisible());
    ClickAndFrame(Find(rowOf(names[1]), "deleteButton"));
    ClickAndFrame(Find(Object("deleteDialog"), "confirmButton"));
    QVERIFY(!std::filesystem::exists(dataRoot_.path() / "video" / names[1]));
    QVERIFY(std::filesystem::exists(dataRoot_.path() / "video" / names[0]));
    Object("recordingsSearch")->setProperty("text", QString());
    Frame(20);  // the list reads the folder again 0.2 s after a deletion
    QTRY_VERIFY(rowOf(names[0]) != nullptr);  // the view lays its rows out when the window is next drawn
    QVERIFY(!db.FindTrial(names[1]));
    QVERIFY(db.FindTrial(names[0]));
    QVERIFY(db.FindSubject("Q-7"));

    // A subject is deleted from the trial dialog once it has no trials, and not before.
    ClickAndFrame(Object("trialButton"));
    Object("subjectIdField")->setProperty("text", QStringLiteral("P-42"));
    ClickAndFrame(Object("deleteSubjectButton"));
    QCOMPARE(Text("trialDialogError"), QStringLiteral("the subject has 1 trial; delete its recordings first"));
    Object("subjectIdField")->setProperty("text", QStringLiteral("Q-7"));
    ClickAndFrame(Object("deleteSubjectButton"));
    QCOMPARE(Text("trialDialogError"), QString());
    QVERIFY(!db.FindSubject("Q-7"));
    ClickAndFrame(Object("cancelTrialButton"));
}

void TrialsTest::theReviewsMeasuresAndExportUseTheRecordingsOwnCalibration() {
    // A recording made when the plates read 0.2 and 0.1 kg per unit (today's factors differ).
    const std::string name = "recording_2024_03_07_12_00_00_000.mp4";
    footstation::Pressure1 recording;
    for (int i = 0; i < 50; ++i) {
        footstation::WeighingScaleCapture l, r;
        l.sum = 50.0f;
        r.sum = i < 25 ? 100.0f : 0.0f;  // the right foot lifted half-way: its loaded samples count
        recording.zuoList.push_back(l);
        recording.youList.push_back(r);
    }
    const std::filesystem::path file = dataRoot_.path() / "yalidian" / (name + ".txt");
    std::ofstream(file, std::ios::binary) << footstation::WriteDataFileText(recording);
    footstation::StationCalibration then;
    then.left = footstation::PlateCalibration{0.2, "2024-03-01T08:00:00"};
    then.right = footstation::PlateCalibration{0.1, "2024-03-01T08:00:00"};
    std::ofstream(footstation::CalibrationSideFile(file), std::ios::binary) << footstation::CalibrationFileText(then);

    fsqt::BalanceMeasuresObject measures;
    measures.setRecording(QString::fromStdString(name));
    QVERIFY2(measures.loaded(), qPrintable(measures.status()));
    const QVariantMap load = measures.load();
    QCOMPARE(load.value("calibrated").toBool(), true);
    QCOMPARE(load.value("leftMeanKg").toDouble(), 10.0);
    QCOMPARE(load.value("rightMeanKg").toDouble(), 10.0);
    QCOMPARE(load.value("bothMeanKg").toDouble(), 15.0);  // (20 + 10) for 25 samples, 10 for 25
    QVERIFY(measures.exportCsv());
    QVERIFY(footstation::test::WaitFor([&] {
        QCoreApplication::processEvents();
        return !measures.exporting();
    }));
    const std::string csv = footstation::test::ReadFile(footstation::PathFromUtf8(measures.exportPath().toStdString()));
    QVERIFY2(csv.rfind("# calibration: left 0.200000 kg per unit (2024-03-01T08:00:00), right 0.100000", 0) == 0,
             csv.substr(0, 200).c_str());
    QVERIFY(csv.find(",left_kg,right_kg\n") != std::string::npos);
}

void TrialsTest::pipesAsTheSettingsAndProtocolsFilesStillOpenTheWindowAndSaySo() {
#ifndef _WIN32
    // Before, the window never appeared: reading a named pipe waits for a writer.
    QVERIFY(CloseStation().isEmpty());
    for (const char* name : {"settings.json", "protocols.json"}) {
        std::filesystem::remove(dataRoot_.path() / name);
        QCOMPARE(::mkfifo((dataRoot_.path() / name).c_str(), 0600), 0);
    }
    MakeStation(LoopbackSettings());
    QVERIFY2(LoadAndShow(QSize(1600, 900)), qPrintable(Warnings()));
    Frame();
    trials_ = Object<fsqt::TrialObject>("trials");
    QCOMPARE(Text("calibrationFlag"), QStringLiteral("Settings file unreadable: loads in units (see Calibrate…)"));
    QVERIFY2(trials_->settingsError().contains(QStringLiteral("settings.json: it is a named pipe, not a regular file")),
             qPrintable(trials_->settingsError()));
    QCOMPARE(trials_->protocols(), QStringList{QStringLiteral("Romberg")});
    ClickAndFrame(Object("calibrateButton"));
    QVERIFY(Object("settingsErrorText")->isVisible());
#endif
}

void TrialsTest::cleanupTestCase() {
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TrialsTest)
#include "app_trials_test.moc"
