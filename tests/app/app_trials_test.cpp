// The trial and calibration dialogs in the real window, on real datagrams: the calibration walks
// through both steps for each plate and refuses a silent plate; the trial dialog keeps the subject
// and condition for the next recording, and a protocol says which trial is next.

#include <QApplication>
#include <cmath>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest/QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "gui_test_support.h"
#include "measure/plate_calibration.h"
#include "platform/folders.h"
#include "qt/balance_measures_object.h"
#include "core/wall_clock.h"
#include "recordings/protocol.h"
#include "recordings/trial_form.h"
#include "recordings/trial_keeper.h"
#include "storage/data_file.h"
#include "qt/plate_link_object.h"
#include "qt/recording_comparison_object.h"
#include "qt/station.h"
#include "qt/trial_object.h"
#include "recordings/queued_catalogue.h"
#include "recordings/sqlite_catalogue.h"
#include "support/test_support.h"

#include <sqlite3.h>

// Runs the station's window against loopback datagrams and a temporary data root, acting as an
// operator would, then compares the texts on screen with the catalogue and the files on disk. Qt
// Test calls the private slots in the order they are declared, and they share one station, so what
// one leaves behind is the start of the next: the plates' calibration, subject P-42, the chosen
// protocol and the recordings in the folder. Moving, removing or running a slot alone can
// therefore break a later one. The helpers find items by object name, send datagrams and advance
// frames, because readings and texts change only as frames run.
Q_IMPORT_QML_PLUGIN(FootstationPlugin)

class TrialsTest : public QObject, footstation::test::GuiStationFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void theCalibrationDialogWalksEachPlateThroughBothSteps();
    void theTrialDialogKeepsTheSubjectAndConditionForTheNextRecording();
    void everyTypedNumberIsReadByOneReaderAndRefusedBesideItsField();
    void aNewSubjectIdStartsFromEmptyFields();
    void theDialogsKeepTheFocusOpenOnTheFirstFieldAndCloseWithEscape();
    void rowsShowTheirTrialTheSearchHidesOthersAndDeletionTakesTheTrial();
    void deleteAllUnderTheSearchDeletesWhatTheListShowsAndSaysHowMany();
    void theReviewsMeasuresAndExportUseTheRecordingsOwnCalibration();
    void aCatalogueChangeHeldByAnotherProgramIsSaidOnTheTopBar();
    void screenGrabsOfTheCompareViewAndTheTrialDialogAtBothSizes();
    void cleanupTestCase();

private:
    // An item of the item tree under `in` by name (rows and choices are made by views).
    QQuickItem* Find(QQuickItem* in, const QString& name) {
        // Depth first, a child before its own descendants; `in` itself is not tested. Hidden items
        // are found too, so a caller that needs a shown one checks isVisible() on the result, and
        // nullptr means no such name below `in`.
        for (QQuickItem* child : in->childItems()) {
            if (child->objectName() == name) return child;
            if (QQuickItem* found = Find(child, name)) return found;
        }
        return nullptr;
    }
    // `frames` frames with the given datagrams (none for a silent plate).
    void Feed(int frames, const std::string& left, const std::string& right) {
        // A datagram has to be in the plate's queue before the frame runs, otherwise that frame
        // would see a plate that sent nothing and a reading could be refused. An empty string
        // leaves that plate silent and is not waited for.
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
        // The search covers the whole window unless a part is given. Only visible buttons match,
        // and an item in a closed dialog does not count as visible, so the dialog must be open
        // before a choice is asked for; otherwise the result is nullptr.
        if (!in) in = station_->Window()->contentItem();
        for (QQuickItem* child : in->childItems()) {
            if (child->objectName() == "choice_" + name && child->isVisible()) return child;
            if (QQuickItem* found = Choice(name, child)) return found;
        }
        return nullptr;
    }
    QString Text(const char* name) { return Object(name)->property("text").toString(); }
    // Types `text` into a dialog's field as an operator does: focused, all selected, the keys.
    void Type(const char* field, const QString& text) {
        // The dialog's field is a wrapper whose `input` property holds the item that takes keys,
        // so focus and selection go to that one. Real key presses also run the handlers that react
        // to typing, which setting the text in one go would do only once.
        QQuickItem* input = Object(field)->property("input").value<QQuickItem*>();
        QVERIFY(input);
        input->forceActiveFocus();
        QMetaObject::invokeMethod(input, "selectAll");
        // Delete on the whole selection empties the field first; with an empty `text` no further
        // key is sent, and the field stays empty.
        QTest::keyClick(station_->Window(), Qt::Key_Delete);
        for (const QChar c : text) QTest::keyClick(station_->Window(), c.toLatin1());
        // Proves that every character arrived, so a later refusal is about the value and not about
        // a lost key. Characters go through toLatin1(), so `text` must stay within Latin-1.
        QCOMPARE(input->property("text").toString(), text);
    }
    // The window at 1920 × 1080 and at 1280 × 720, each grabbed as <name>_WxH.png.
    void GrabAtBothSizes([[maybe_unused]] const char* name) {
        // The resizing and the width check run in every build; the pictures are saved only when
        // APP_TRIALS_PNG_DIR is defined, which is why `name` may be unused.
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
            station_->Window()->resize(size);
            Frame();
            // The width as asked (a desktop may keep the height a little under the whole screen's).
            QTRY_COMPARE(station_->Window()->width(), size.width());
#ifdef APP_TRIALS_PNG_DIR
            Grab(qPrintable(QStringLiteral(APP_TRIALS_PNG_DIR "/%1_%2x%3.png").arg(QLatin1String(name)).arg(size.width()).arg(size.height())));
#endif
        }
    }
    // Whether the window's keyboard focus is inside `dialog`.
    bool FocusInside(QQuickItem* dialog) {
        // Walks from the focused item up through its parents, so focus on a nested input counts as
        // inside the dialog. With no focused item the loop does not run and the answer is false.
        for (QQuickItem* i = station_->Window()->activeFocusItem(); i; i = i->parentItem())
            if (i == dialog) return true;
        return false;
    }
    // The trial dialog opened afresh, with no protocol picked.
    void OpenTrialDialog() {
        // A refused entry leaves the dialog open, so it may still be showing from the caller's
        // last round; the button is clicked only when it is closed.
        if (!Object("trialDialog")->isVisible()) ClickAndFrame(Object("trialButton"));
        QVERIFY(Object("trialDialog")->isVisible());
        // The protocol kept by an earlier test would otherwise still be picked when the dialog
        // opens, and would hand out its own conditions.
        Object("protocolRow")->setProperty("value", QString());
    }
    void Grab(const char* file) {
        QTest::qWait(300);  // the buttons' colour animations run on real time: the picture only
        const QImage image = station_->Window()->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QString::fromLatin1(file)));
    }

    // Made in initTestCase and used by Feed for both plates; the port is asked of each plate at
    // every send, so no port number is fixed here.
    std::unique_ptr<footstation::test::LoopbackSender> sender_;
    // Borrowed from the loaded scene, as are the two below: looked up once in initTestCase, not
    // deleted here, and not to be used after cleanupTestCase has closed the station.
    fsqt::PlateLinkObject* left_ = nullptr;
    fsqt::PlateLinkObject* right_ = nullptr;
    fsqt::TrialObject* trials_ = nullptr;
};

void TrialsTest::initTestCase() {
    MakeStation(LoopbackSettings());
    // The scene must be loaded before the lookups below, since the named objects come from it.
    QVERIFY2(LoadAndShow(QSize(1600, 900)), qPrintable(Warnings()));
    Frame();
    left_ = Object<fsqt::PlateLinkObject>("leftPlate");
    right_ = Object<fsqt::PlateLinkObject>("rightPlate");
    trials_ = Object<fsqt::TrialObject>("trials");
    sender_ = std::make_unique<footstation::test::LoopbackSender>();
}

// Must run before the tests that read loads in kg: it leaves the left plate at 0.1 and the right
// at 0.05 kg per unit. Each step is a click that starts a reading, then enough frames for the
// reading to end and its message to appear.
void TrialsTest::theCalibrationDialogWalksEachPlateThroughBothSteps() {
    // The four sensor values add up to 40 and are shown as 4.0 units, a tenth of the sum; in the
    // same way 4 × 510 = 2040 gives 204 units.
    const std::string empty = footstation::test::PlateDatagram(10, 10, 10, 10);    // 4 units
    const std::string loaded = footstation::test::PlateDatagram(510, 510, 510, 510);  // 204 units
    QCOMPARE(Text("calibrationFlag"), QStringLiteral("Plates not calibrated: loads in units"));
    QCOMPARE(Text("leftLoad"), QStringLiteral("Left   –"));  // no plate sends yet: never a frozen value
    QVERIFY(!Object("calibrationDialog")->isVisible());
    ClickAndFrame(Object("calibrateButton"));
    QVERIFY(Object("calibrationDialog")->isVisible());
    QVERIFY2(!Object("takeLoadedButton")->property("interactable").toBool(), "the empty reading comes first");

    // Left plate: empty, then 20 kg on it.
    ClickAndFrame(Object("takeEmptyButton"));
    // Both plates send, although only the left one is being read, so the right foot's card has a
    // live value to show in units further down.
    Feed(110, empty, empty);
    QVERIFY2(Text("calibrationMessage").startsWith(QStringLiteral("Left plate empty: 4.0 units")),
             qPrintable(Text("calibrationMessage")));
    QCOMPARE(Text("leftFootLoad"), QStringLiteral("Left foot · load 4.0 total units"));  // not kg before a calibration
    QVERIFY(Object("takeLoadedButton")->property("interactable").toBool());
    // The mass is entered before the click, because the click reads it and refuses a bad value
    // without starting a reading.
    Object("massField")->setProperty("text", QStringLiteral("20"));
    ClickAndFrame(Object("takeLoadedButton"));
    // The factor comes from the difference of the two readings: 20 kg / (204 − 4) units = 0.1 kg
    // per unit.
    Feed(110, loaded, empty);
    QCOMPARE(Text("calibrationMessage"), QStringLiteral("Left plate calibrated: 0.1 kg per unit."));
    QVERIFY2(Text("calibrationFlag").startsWith(QStringLiteral("Plates not calibrated")), "one plate is not enough");
    // Each foot's card in kg only with its own plate's calibration.
    QCOMPARE(Text("leftFootLoad"), QStringLiteral("Left foot · load 20.4 kg · 200 N"));
    // The loaded left plate reads 204 × 0.1 = 20.4 kg, not 20: the factor is applied to the whole
    // load and the empty reading is not taken off. The right plate has no factor yet and stays in
    // units.
    QCOMPARE(Text("rightFootLoad"), QStringLiteral("Right foot · load 4.0 total units"));

    // Right plate: a silent plate is refused; then both steps with 10 kg.
    ClickAndFrame(Choice(QStringLiteral("right")));
    ClickAndFrame(Object("takeEmptyButton"));
    // The left plate keeps sending, so the refusal below can only come from the silence of the
    // plate that was chosen.
    Feed(110, empty, "");
    QCOMPARE(Text("calibrationMessage"), QStringLiteral("Right plate: the plate sends nothing: check its cable and power."));
    // The refused reading left no empty value, so the empty step is taken again before the loaded
    // one.
    ClickAndFrame(Object("takeEmptyButton"));
    Feed(110, empty, empty);
    Object("massField")->setProperty("text", QStringLiteral("10"));
    ClickAndFrame(Object("takeLoadedButton"));
    // Here 10 kg / (204 − 4) units = 0.05 kg per unit; the left plate goes back to its empty load
    // meanwhile and its factor is not touched.
    Feed(110, empty, loaded);
    QCOMPARE(Text("calibrationMessage"), QStringLiteral("Right plate calibrated: 0.05 kg per unit."));
    QCOMPARE(Text("calibrationFlag"), QStringLiteral("Plates calibrated today"));
    // The same 204 units on both plates now read differently: 204 × 0.1 = 20.4 kg and 204 × 0.05 =
    // 10.2 kg, so a mix-up of the two factors would show.
    Feed(2, loaded, loaded);
    QVERIFY2(Text("leftLoad").contains(QStringLiteral("20.4 kg · 200 N")), qPrintable(Text("leftLoad")));
    QVERIFY2(Text("rightLoad").contains(QStringLiteral("10.2 kg · 100 N")), qPrintable(Text("rightLoad")));
#ifdef APP_TRIALS_PNG_DIR
    Grab(APP_TRIALS_PNG_DIR "/app_calibration.png");
#endif
    // Reads the calibration back from the data root instead of asking the window, which proves
    // that it was stored on disk.
    const footstation::StationCalibration stored = footstation::LoadCalibration(dataRoot_.path());
    QVERIFY(stored.Complete());
    // QCOMPARE on doubles allows for rounding, which a factor worked out by division needs.
    QCOMPARE(stored.left->kgPerUnit, 0.1);
    QCOMPARE(stored.right->kgPerUnit, 0.05);
    ClickAndFrame(Object("closeCalibrationButton"));
    QVERIFY(!Object("calibrationDialog")->isVisible());
}

// Leaves P-42 with a name and a mass of 40 kg, and the protocol "Foam pair" picked; later tests
// use the subject and have to clear the protocol. It needs the left plate's factor from the
// calibration test.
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
    // Keeping does two things that are checked apart below: the condition and length go to the
    // keeper for the next recording, the subject goes to the catalogue.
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
    // 20.4 kg of a 40 kg body mass is 51 %; the share uses the mass of the subject just kept.
    QVERIFY2(Text("leftLoad").endsWith(QStringLiteral("20.4 kg · 200 N · 51 %")), qPrintable(Text("leftLoad")));

    // Opened again, the dialog shows the last choice; a protocol then hands out the conditions.
    ClickAndFrame(Object("trialButton"));
    QCOMPARE(Object("subjectIdField")->property("text").toString(), QStringLiteral("P-42"));
    QCOMPARE(Object("subjectNameField")->property("text").toString(), QStringLiteral("Ada Example"));
    QCOMPARE(Object("visionRow")->property("value").toString(), QStringLiteral("closed"));
    ClickAndFrame(Choice(QStringLiteral("Romberg")));
    ClickAndFrame(Object("keepTrialButton"));
    // The protocol's first condition replaces the tandem, eyes closed, foam choice that the rows
    // still held, while the 30 s length entered before stays in force.
    QCOMPARE(Text("nextTrial"), QStringLiteral("Romberg: trial 1 of 6, feet together, eyes open, firm"));
    QCOMPARE(keeper.trialSeconds, 30.0);

    // The operator's own protocol: two conditions, saved, then offered beside Romberg.
    ClickAndFrame(Object("trialButton"));
    ClickAndFrame(Choice(QStringLiteral("Romberg")));  // picked again: no protocol
    Object("protocolNameField")->setProperty("text", QStringLiteral("Foam pair"));
    Object("repeatsField")->setProperty("text", QStringLiteral("2"));
    // A step takes its condition from the rows as they stand at the click, together with the
    // repeats field, so both must be set first. Changing only the vision row afterwards is enough
    // for the second step.
    ClickAndFrame(Object("addStepButton"));             // tandem, eyes closed, foam × 2
    ClickAndFrame(Choice(QStringLiteral("open")));
    Object("repeatsField")->setProperty("text", QStringLiteral("1"));
    ClickAndFrame(Object("addStepButton"));             // tandem, eyes open, foam × 1
    ClickAndFrame(Object("saveProtocolButton"));
    QCOMPARE(Text("trialDialogError"), QString());
    // The button's object name has an underscore where the protocol's shown name has a space.
    ClickAndFrame(Choice(QStringLiteral("Foam_pair")));
    ClickAndFrame(Object("keepTrialButton"));
    // The count is of trials, not steps: 2 repeats of the first condition and 1 of the second make
    // 3.
    QCOMPARE(Text("nextTrial"), QStringLiteral("Foam pair: trial 1 of 3, tandem, eyes closed, foam"));
    const std::vector<footstation::Protocol> saved = footstation::LoadProtocols(dataRoot_.path());
    // The file holds Romberg and the new protocol, the operator's own one coming second. Its
    // length of 30 s was taken from the dialog's length field.
    QCOMPARE(saved.size(), std::size_t{2});
    QCOMPARE(saved[1].steps.size(), std::size_t{2});
    QCOMPARE(saved[1].trialSeconds, 30.0);
}

// The operator's table of typed values in every number field of the trial dialog: what the one
// reader takes is kept (the dialog closes), what it refuses stands beside the field with its
// reason and the dialog stays open; nothing is dropped, nothing becomes "untimed".
void TrialsTest::everyTypedNumberIsReadByOneReaderAndRefusedBesideItsField() {
    const footstation::TrialKeeper& keeper = trials_->keeper();
    footstation::Catalogue& db = *trials_->catalogue();
    // Looks the subject up afresh at every call, since each round saves it again. Before T-1
    // exists an empty Subject is returned, so its optional values simply read as absent.
    auto subject = [&]() { return db.FindSubject("T-1").value_or(footstation::Subject{}); };
    // Ties a dialog field to the rule its text is read by and to a function that fetches what was
    // really kept, from the keeper or from the catalogue.
    struct Field {
        const char* name;
        footstation::NumberField number;
        std::function<std::optional<double>()> kept;
    };
    // A keeper time of 0 means none was given, so it is turned into an absent value that can be
    // compared with an empty field's result. The birth year's rule depends on the present year and
    // is made once from the system clock.
    const Field fields[] = {
        {"lengthField", footstation::kTrialLengthField,
         [&] { return keeper.trialSeconds > 0 ? std::optional(keeper.trialSeconds) : std::nullopt; }},
        {"steadyField", footstation::kSteadyStartField,
         [&] { return keeper.steadyStartSeconds > 0 ? std::optional(keeper.steadyStartSeconds) : std::nullopt; }},
        {"birthYearField", footstation::BirthYearField(footstation::SystemWallClock().Now().year),
         [&]() -> std::optional<double> { const auto y = subject().birthYear; return y ? std::optional<double>(*y) : std::nullopt; }},
        {"heightField", footstation::kHeightField, [&] { return subject().heightCm; }},
        {"subjectMassField", footstation::kBodyMassField, [&] { return subject().massKg; }},
    };
    // A whole number, a decimal point, a decimal comma, a number with a unit, no number, nothing
    // at all, a negative and a huge value. Which of them pass differs from field to field, so the
    // verdicts are asked of the reader below and not listed here.
    const QStringList typed{QStringLiteral("30"), QStringLiteral("30.5"), QStringLiteral("30,5"), QStringLiteral("30 s"),
                            QStringLiteral("abc"), QString(), QStringLiteral("-1"), QStringLiteral("1e9")};
    for (const Field& f : fields)
        for (const QString& text : typed) {
            const QByteArray what = QByteArray(f.name) + " \"" + text.toUtf8() + "\"";
            OpenTrialDialog();
            Object("subjectIdField")->setProperty("text", QStringLiteral("T-1"));
            // Comes after the subject ID, because entering a known ID fills in its saved details:
            // a T-1 kept by an earlier round would bring its old values back. With the other
            // fields empty, only the field under test can cause a refusal.
            for (const Field& other : fields) Object(other.name)->setProperty("text", QString());
            Type(f.name, text);
            ClickAndFrame(Object("keepTrialButton"));
            // The expected result comes from the same reader the dialog is meant to use, so this
            // checks that each field is wired to its rule and its error text, not the number rules
            // themselves.
            const footstation::TypedNumber expected = footstation::ReadTypedNumber(text.toStdString(), f.number);
            const QString error = Text((std::string(f.name) + "Error").c_str());
            if (expected.ok()) {
                QVERIFY2(!Object("trialDialog")->isVisible(), what + ": " + error.toUtf8());
                // Both sides are optional: "30" must come back as 30, and an accepted empty text
                // must come back as no value, not as zero.
                QVERIFY2(f.kept() == expected.value, what);
            } else {
                QVERIFY2(Object("trialDialog")->isVisible(), what);
                QCOMPARE(error, QString::fromStdString(expected.error));
                QVERIFY(Object((std::string(f.name) + "Error").c_str())->isVisible());
            }
        }
    // A protocol's repeats, through the same reader.
    OpenTrialDialog();
    for (const QString& text : typed) {
        Type("repeatsField", text);
        // Accepted steps pile up in the draft over the rounds, so the count is compared with the
        // one just before the click: one more if the text was accepted, the same if not.
        const int before = trials_->draftSteps();
        ClickAndFrame(Object("addStepButton"));
        const footstation::TypedNumber expected = footstation::ReadTypedNumber(text.toStdString(), footstation::kRepeatsField);
        QCOMPARE(trials_->draftSteps(), before + (expected.ok() ? 1 : 0));
        QCOMPARE(Text("repeatsFieldError"), QString::fromStdString(expected.error));
    }
    // Closes the dialog before the calibration button is needed; the draft steps are not saved as
    // a protocol.
    ClickAndFrame(Object("cancelTrialButton"));

    // The calibration's mass: refused beside the field, no reading started; "12,5" is 12.5 kg.
    ClickAndFrame(Object("calibrateButton"));
    for (const QString& text : typed) {
        const footstation::TypedNumber expected = footstation::ReadTypedNumber(text.toStdString(), footstation::kCalibrationMassField);
        if (expected.ok()) continue;  // a reading would start: one is tried below
        Type("massField", text);
        ClickAndFrame(Object("takeLoadedButton"));
        // Shows that the refusal came before any reading was started, so no frames need to be fed
        // in this loop.
        QVERIFY(!trials_->calibrating());
        QCOMPARE(Text("massFieldError"), QString::fromStdString(expected.error));
    }
    Type("massField", QStringLiteral("12,5"));
    ClickAndFrame(Object("takeLoadedButton"));
    QCOMPARE(Text("massFieldError"), QString());
    QCOMPARE(Text("calibrationMessage"), QStringLiteral("Reading the plate with 12.5 kg on it… keep it still."));
    // Lets the started reading run out so that it does not reach into the next test. The plates
    // send the 4 units of an empty plate, and only the end of the reading is checked, not a
    // resulting factor.
    Feed(110, footstation::test::PlateDatagram(10, 10, 10, 10), footstation::test::PlateDatagram(10, 10, 10, 10));
    QVERIFY(!trials_->calibrating());
    ClickAndFrame(Object("closeCalibrationButton"));
}

// A known ID fills in its subject; a new one starts from empty fields, and is saved without the
// last subject's details.
void TrialsTest::aNewSubjectIdStartsFromEmptyFields() {
    // Relies on P-42 as saved by the trial dialog's test, with its name and its 40 kg.
    OpenTrialDialog();
    Object("subjectIdField")->setProperty("text", QStringLiteral("P-42"));
    QCOMPARE(Object("subjectNameField")->property("text").toString(), QStringLiteral("Ada Example"));
    QCOMPARE(Object("subjectMassField")->property("text").toString(), QStringLiteral("40"));
    // Sex and height are changed but not kept, so the check below covers values the operator
    // entered as well as those filled in from the catalogue.
    Object("sexField")->setProperty("text", QStringLiteral("f"));
    Object("heightField")->setProperty("text", QStringLiteral("160"));
    // Typed key by key, so the ID passes through an empty text and several unfinished IDs before
    // it is whole; none of them may leave P-42's details standing.
    Type("subjectIdField", QStringLiteral("NEW-1"));
    for (const char* field : {"subjectNameField", "birthYearField", "sexField", "heightField", "subjectMassField"})
        QVERIFY2(Text(field).isEmpty(), field);
    ClickAndFrame(Object("keepTrialButton"));
    QVERIFY(!Object("trialDialog")->isVisible());
    // Reads the saved subject too, because fields that only look empty could still hand the old
    // details to the catalogue.
    const std::optional<footstation::Subject> s = trials_->catalogue()->FindSubject("NEW-1");
    QVERIFY(s);
    QVERIFY(s->name.empty() && s->sex.empty() && !s->heightCm && !s->massKg);
}

// Each dialog opens with the focus in its first field, keeps it inside on Tab and Shift+Tab, and
// closes with Escape.
void TrialsTest::theDialogsKeepTheFocusOpenOnTheFirstFieldAndCloseWithEscape() {
    // `first` is a function, so the item is looked up when the focus is compared and not when the
    // table is built. For the trial dialog it is the input inside the subject field, since that is
    // what holds the focus.
    struct Dialog {
        const char* dialog;
        const char* opener;
        std::function<QQuickItem*()> first;
    };
    const Dialog dialogs[] = {
        {"trialDialog", "trialButton", [&] { return Object("subjectIdField")->property("input").value<QQuickItem*>(); }},
        {"calibrationDialog", "calibrateButton", [&] { return Object("takeEmptyButton"); }},
    };
    for (const Dialog& d : dialogs) {
        QQuickItem* dialog = Object(d.dialog);
        ClickAndFrame(Object(d.opener));
        QVERIFY(dialog->isVisible());
        // Retried for a while, as the focus may settle only after the frame that shows the dialog.
        QTRY_COMPARE(station_->Window()->activeFocusItem(), d.first());
        for (int k = 0; k < 40; ++k) {
            // Two steps forward, then one back: the 40 presses are 27 Tabs and 13 Shift+Tabs, 14
            // forward in the end. The check after each press thus covers both directions from
            // changing places in the dialog.
            QTest::keyClick(station_->Window(), Qt::Key_Tab, k % 3 == 2 ? Qt::ShiftModifier : Qt::NoModifier);
            QQuickItem* focused = station_->Window()->activeFocusItem();
            QVERIFY2(FocusInside(dialog), QByteArray(d.dialog) + ": Tab " + QByteArray::number(k) + " left the dialog for " +
                                              (focused ? focused->objectName().toUtf8() + " " + focused->metaObject()->className() : QByteArray("nothing")));
        }
        QTest::keyClick(station_->Window(), Qt::Key_Escape);
        Frame();
        QVERIFY2(!dialog->isVisible(), d.dialog);
    }
}

void TrialsTest::rowsShowTheirTrialTheSearchHidesOthersAndDeletionTakesTheTrial() {
    footstation::Catalogue& db = *trials_->catalogue();
    // The catalogue's writing calls return an error text, and an empty one means success. The
    // braces give ID, name, birth year, sex, height and mass in that order.
    QCOMPARE(db.SaveSubject({"Q-7", "Bo Sample", {}, "", {}, {}}), std::string());
    const std::string names[] = {"recording_2024_03_07_10_00_00_000.mp4", "recording_2024_03_07_11_00_00_000.mp4"};
    const std::string subjects[] = {"P-42", "Q-7"};
    for (int i = 0; i < 2; ++i) {
        // The list needs the two files and their names, not a playable video or real samples, so
        // minimal contents do.
        std::ofstream(dataRoot_.path() / "video" / names[i]) << "v";
        std::ofstream(dataRoot_.path() / "yalidian" / (names[i] + ".txt")) << "{}";
        footstation::Trial t;
        t.recording = names[i];
        t.subjectId = subjects[i];
        t.condition = {"tandem", i ? "open" : "closed", "firm", ""};
        QCOMPARE(db.BeginTrial(t), std::string());
    }
    // The files were written directly into the folders, so the list has to be told to read them
    // again.
    QMetaObject::invokeMethod(Object<QObject>("recordingsList"), "refresh");
    Frame();
    QQuickItem* content = station_->Window()->contentItem();
    // The shown row of a recording (a row that the view keeps for reuse is hidden).
    auto rowOf = [&](const std::string& name) -> QQuickItem* {
        // Two indexes are enough because only these two recordings exist at this point. Rows are
        // matched by their file name, so the test does not depend on the order in which the list
        // sorts them.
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
    // The search word is found in the subject's name, although the row shows only the ID, and in
    // another letter case. A hidden row may be kept or dropped by the view, and both are accepted.
    QVERIFY(!rowOf(names[0]) || !rowOf(names[0])->isVisible());
    QVERIFY(rowOf(names[1]) && rowOf(names[1])->isVisible());
    // With the first recording filtered out, a row's place in the view no longer equals its place
    // in the full list; a deletion by the wrong index would take P-42's file.
    ClickAndFrame(Find(rowOf(names[1]), "deleteButton"));
    ClickAndFrame(Find(Object("deleteDialog"), "confirmButton"));
    QVERIFY(!std::filesystem::exists(dataRoot_.path() / "video" / names[1]));
    QVERIFY(std::filesystem::exists(dataRoot_.path() / "video" / names[0]));
    Object("recordingsSearch")->setProperty("text", QString());
    Frame(20);  // the list reads the folder again 0.2 s after a deletion
    QTRY_VERIFY(rowOf(names[0]) != nullptr);  // the view lays its rows out when the window is next drawn
    // Deleting a recording takes its trial along but leaves its subject, who is then free to be
    // deleted below.
    QVERIFY(!db.FindTrial(names[1]));
    QVERIFY(db.FindTrial(names[0]));
    QVERIFY(db.FindSubject("Q-7"));

    // A subject is deleted from the trial dialog once it has no trials, and not before.
    ClickAndFrame(Object("trialButton"));
    // P-42 still has the trial of the first recording, hence the count of 1 in the refusal.
    Object("subjectIdField")->setProperty("text", QStringLiteral("P-42"));
    ClickAndFrame(Object("deleteSubjectButton"));
    QCOMPARE(Text("trialDialogError"), QStringLiteral("the subject has 1 trial; delete its recordings first"));
    Object("subjectIdField")->setProperty("text", QStringLiteral("Q-7"));
    ClickAndFrame(Object("deleteSubjectButton"));
    QCOMPARE(Text("trialDialogError"), QString());
    QVERIFY(!db.FindSubject("Q-7"));
    ClickAndFrame(Object("cancelTrialButton"));
}

// Six recordings of P-001 and two of another subject: Delete all under the search "P-001" asks
// for the six and deletes those alone (with their trials); without a search it counts them all.
// The dialog keeps Tab on its own buttons and Escape cancels it.
void TrialsTest::deleteAllUnderTheSearchDeletesWhatTheListShowsAndSaysHowMany() {
    footstation::Catalogue& db = *trials_->catalogue();
    QCOMPARE(db.SaveSubject({"P-001", "Cy Probe", {}, "", {}, {}}), std::string());
    QCOMPARE(db.SaveSubject({"R-2", "Di Other", {}, "", {}, {}}), std::string());
    // The first six names belong to P-001 and the last two to R-2; both lists are checked after
    // the deletion, one for what is gone and one for what is left.
    std::vector<std::string> mine, others;
    for (int k = 0; k < 8; ++k) {
        const std::string name = "recording_2024_03_08_09_0" + std::to_string(k) + "_00_000.mp4";
        std::ofstream(dataRoot_.path() / "video" / name) << "v";
        std::ofstream(dataRoot_.path() / "yalidian" / (name + ".txt")) << "{}";
        footstation::Trial t;
        t.recording = name;
        t.subjectId = k < 6 ? "P-001" : "R-2";
        t.condition = {"feet together", k % 2 ? "closed" : "open", "firm", ""};
        QCOMPARE(db.BeginTrial(t), std::string());
        (k < 6 ? mine : others).push_back(name);
    }
    QMetaObject::invokeMethod(Object<QObject>("recordingsList"), "refresh");
    Frame();
    // Counted from the folder, because it also holds the recording the test before left: with the
    // eight new ones that makes nine. Each regular file adds 1, anything else 0.
    std::size_t listed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataRoot_.path() / "video")) listed += entry.is_regular_file();

    // Without a search: every recording, counted.
    Object("recordingsSearch")->setProperty("text", QString());
    ClickAndFrame(Object("deleteAllButton"));
    QQuickItem* dialog = Object("allDeleteDialog");
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->property("question").toString(), QStringLiteral("Delete all %1 recordings?").arg(listed));
    // The question opens with the focus on Cancel; Tab then has to stay among the dialog's own
    // items.
    QTRY_COMPARE(station_->Window()->activeFocusItem(), Find(dialog, QStringLiteral("cancelButton")));
    for (int k = 0; k < 6; ++k) {
        QTest::keyClick(station_->Window(), Qt::Key_Tab);
        QVERIFY2(FocusInside(dialog), "Tab left the delete dialog");
    }
    QTest::keyClick(station_->Window(), Qt::Key_Escape);
    Frame();
    QVERIFY(!dialog->isVisible());
    // Escape must end the question without deleting, so all six files are still there for the
    // search below.
    for (const std::string& name : mine) QVERIFY(std::filesystem::exists(dataRoot_.path() / "video" / name));

    // Under the search: what the list shows, and only that.
    Object("recordingsSearch")->setProperty("text", QStringLiteral("P-001"));
    Frame();
    ClickAndFrame(Object("deleteAllButton"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->property("question").toString(), QStringLiteral("Delete the 6 recordings of P-001?"));
    ClickAndFrame(Find(dialog, QStringLiteral("confirmButton")));
    QVERIFY2(!dialog->isVisible(), qPrintable(dialog->property("error").toString()));
    // A recording counts as deleted only when its video, its data file and its trial are all gone.
    for (const std::string& name : mine) {
        QVERIFY(!std::filesystem::exists(dataRoot_.path() / "video" / name));
        QVERIFY(!std::filesystem::exists(dataRoot_.path() / "yalidian" / (name + ".txt")));
        QVERIFY(!db.FindTrial(name));
    }
    for (const std::string& name : others) {
        QVERIFY(std::filesystem::exists(dataRoot_.path() / "video" / name));
        QVERIFY(std::filesystem::exists(dataRoot_.path() / "yalidian" / (name + ".txt")));
        QVERIFY(db.FindTrial(name));
    }
    // A search that finds no recording deletes nothing and says so.
    ClickAndFrame(Object("deleteAllButton"));
    // The search still says P-001, but its recordings have just been deleted. An empty result must
    // not be taken for "no search", or confirming would delete the other subject's recordings as
    // well.
    QCOMPARE(dialog->property("question").toString(), QStringLiteral("No recording of P-001 is listed: nothing to delete."));
    ClickAndFrame(Find(dialog, QStringLiteral("confirmButton")));
    for (const std::string& name : others) QVERIFY(std::filesystem::exists(dataRoot_.path() / "video" / name));
    // The window is shared with the tests that follow, so the search is cleared to show the whole
    // list again.
    Object("recordingsSearch")->setProperty("text", QString());
    Frame();
}

void TrialsTest::theReviewsMeasuresAndExportUseTheRecordingsOwnCalibration() {
    // A recording made when the plates read 0.2 and 0.4 kg per unit (today's factors differ).
    const std::string name = "recording_2024_03_07_12_00_00_000.mp4";
    footstation::Pressure1 recording;
    // Left: 50 units throughout. Right: 25 units for the first 25 samples, then 0. With the
    // factors below that is 10 kg on each foot, the right one's for only half of the time.
    for (int i = 0; i < 50; ++i) {
        footstation::WeighingScaleCapture l, r;
        l.sum = 50.0f;
        r.sum = i < 25 ? 25.0f : 0.0f;  // the right foot lifted half-way: its loaded samples count
        recording.zuoList.push_back(l);
        recording.youList.push_back(r);
    }
    const std::filesystem::path file = dataRoot_.path() / "yalidian" / (name + ".txt");
    std::ofstream(file, std::ios::binary) << footstation::WriteDataFileText(recording);
    footstation::StationCalibration then;
    then.left = footstation::PlateCalibration{0.2, "2024-03-01T08:00:00"};
    then.right = footstation::PlateCalibration{0.4, "2024-03-01T08:00:00"};
    // Written beside the data file under the name the station looks for. If the station's present
    // factors were used instead, the means would be 50 × 0.1 = 5 kg and 25 × 0.05 = 1.25 kg, and
    // the checks below would fail.
    std::ofstream(footstation::CalibrationSideFile(file), std::ios::binary) << footstation::CalibrationFileText(then);

    fsqt::BalanceMeasuresObject measures;
    measures.setRecording(QString::fromStdString(name));
    QVERIFY2(measures.loaded(), qPrintable(measures.status()));
    const QVariantMap load = measures.load();
    QCOMPARE(load.value("calibrated").toBool(), true);
    QCOMPARE(load.value("leftMeanKg").toDouble(), 10.0);
    // The mean is over the 25 loaded samples, 25 × 0.4 = 10 kg; over all 50 it would be 5. The
    // mean of both feet below does cover all samples: (25 × 20 + 25 × 10) / 50 = 15.
    QCOMPARE(load.value("rightMeanKg").toDouble(), 10.0);
    QCOMPARE(load.value("bothMeanKg").toDouble(), 15.0);  // (20 + 10) for 25 samples, 10 for 25
    // The export goes on after this call returns, so events are processed while waiting; the path
    // is read only once `exporting` is false.
    QVERIFY(measures.exportCsv());
    QVERIFY(footstation::test::WaitFor([&] {
        QCoreApplication::processEvents();
        return !measures.exporting();
    }));
    const std::string csv = footstation::test::ReadFile(footstation::PathFromUtf8(measures.exportPath().toStdString()));
    // rfind with position 0 matches only at the very start of the text, so the calibration line
    // must be the first one of the file.
    QVERIFY2(csv.rfind("# calibration: left 0.200000 kg per unit (2024-03-01T08:00:00), right 0.400000", 0) == 0,
             csv.substr(0, 200).c_str());
    QVERIFY(csv.find(",left_kg,right_kg\n") != std::string::npos);
}

void TrialsTest::aCatalogueChangeHeldByAnotherProgramIsSaidOnTheTopBar() {
    // The window holds its catalogue by the general interface; waiting for pending writes is
    // offered by the queued one, so the test needs that type.
    auto* catalogue = dynamic_cast<footstation::QueuedCatalogue*>(trials_->catalogue());
    QVERIFY(catalogue);
    QVERIFY(catalogue->Drain(std::chrono::seconds(10)));  // the earlier tests' writes done: the file is free
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(footstation::SqliteCatalogue::PathIn(dataRoot_.path()).string().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, and the open transaction holds it until
    // the rollback. Its own row is never committed.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO subjects (id) VALUES ('unsaved')", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString before = Text("nextTrial");
    // Succeeds although the file is locked: the change is taken into the queue and its writing
    // comes later. That is why the delay has to be said on the top bar and not in a returned
    // error.
    QCOMPARE(catalogue->SaveSubject({"H-1", "", {}, "", {}, {}}), std::string());
    // False means the queue was not emptied within the time given, so the change is still waiting
    // and not lost.
    QVERIFY(!catalogue->Drain(std::chrono::seconds(10)));
    Frame();
    QVERIFY2(Text("nextTrial").startsWith(QStringLiteral("Catalogue: 1 change waiting: the catalogue is busy")), qPrintable(Text("nextTrial")));
    // The lock must be released before the next Drain, which then writes the waiting subject and
    // returns true.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QVERIFY(catalogue->Drain(std::chrono::seconds(10)));
    Frame();
    // The notice goes away by itself once the change is written, and the line shows the next trial
    // as before.
    QCOMPARE(Text("nextTrial"), before);

}

// A Romberg protocol's 3 + 3 trials of one subject compared, and the trial dialog, at 1920 × 1080
// and 1280 × 720, grabbed to look at (the pictures of the README's comparison and trial sections).
void TrialsTest::screenGrabsOfTheCompareViewAndTheTrialDialogAtBothSizes() {
    footstation::Catalogue& db = *trials_->catalogue();
    QCOMPARE(db.SaveSubject({"P-007", "Eva Lund", 1961, "f", 168.0, 64.0}), std::string());
    QStringList names;
    // Trials 0 to 2 are with eyes open, 3 to 5 with eyes closed. The sway factors are 1.0, 1.12
    // and 1.24 open and 2.2, 2.464 and 2.728 closed, so the closed group sways 2.2 times as far.
    for (int k = 0; k < 6; ++k) {
        const bool closed = k >= 3;
        const double sway = (closed ? 2.2 : 1.0) * (1.0 + 0.12 * (k % 3));
        footstation::Pressure1 p;
        // 1500 samples 0.02 s apart are 30 s, the same as the trial's duration below. The trial
        // number shifts the phase of some of the waves, so the six curves are not just scaled
        // copies.
        for (int i = 0; i < 1500; ++i) {
            const double t = i * 0.02;
            footstation::WeighingScaleCapture l, r;
            l.posX = static_cast<float>(sway * (60.0 * std::sin(t + k) + 10.0 * std::sin(7 * t)));
            l.posY = static_cast<float>(sway * 200.0 * std::cos(0.7 * t));
            l.sum = static_cast<float>(34.0 + std::sin(0.3 * t));
            r.posX = static_cast<float>(sway * -40.0 * std::sin(1.3 * t));
            r.posY = static_cast<float>(sway * 150.0 * std::cos(0.5 * t + k) + 20.0);
            r.sum = static_cast<float>(31.0 - std::sin(0.3 * t));
            p.zuoList.push_back(l);
            p.youList.push_back(r);
        }
        const std::string name = "recording_2024_03_09_10_0" + std::to_string(k) + "_00_000.mp4";
        // Only the data file is written, no video: the comparison works from the samples.
        std::ofstream(dataRoot_.path() / "yalidian" / (name + ".txt"), std::ios::binary) << footstation::WriteDataFileText(p);
        footstation::Trial t;
        t.recording = name;
        t.subjectId = "P-007";
        t.condition = {"feet together", closed ? "closed" : "open", "firm", ""};
        t.durationS = 30.0;
        QCOMPARE(db.BeginTrial(t), std::string());
        names << QString::fromStdString(name);
    }
    QObject* compare = Object<QObject>("compareView");
    // The page is shown directly, without opening a recording, and is hidden again further down so
    // that the trial button can be clicked.
    Object("reviewPage")->setProperty("visible", true);
    QVERIFY(QMetaObject::invokeMethod(compare, "open"));
    auto* comparison = qvariant_cast<fsqt::RecordingComparisonObject*>(compare->property("comparison"));
    QVERIFY(comparison);
    // Chosen in a mixed order, closed and open by turns, so the two groups must come from the
    // trials' conditions and not from the order of choosing.
    comparison->setChosen({names[3], names[0], names[4], names[1], names[5], names[2]});
    // Loading goes on after the choice is made; the groups and the heading are complete only when
    // it has ended.
    QTRY_VERIFY(!comparison->loading());
    QCOMPARE(comparison->groups().size(), 2);
    QCOMPARE(comparison->ratioHeading(), QStringLiteral("Romberg quotient (closed / open)"));
    GrabAtBothSizes("compare");
    QTest::keyClick(station_->Window(), Qt::Key_Escape);
    Frame();
    QVERIFY(!compare->property("visible").toBool());
    Object("reviewPage")->setProperty("visible", false);
    Frame();
    ClickAndFrame(Object("trialButton"));
    Object("subjectIdField")->setProperty("text", QStringLiteral("P-007"));
    Object("lengthField")->setProperty("text", QStringLiteral("30 min"));
    Object("repeatsField")->setProperty("text", QStringLiteral("3"));
    Object("protocolNameField")->setProperty("text", QString());
    // "30 min" is refused by the length field, so the dialog stays open with the reason beside the
    // field, and that state is what gets grabbed.
    ClickAndFrame(Object("keepTrialButton"));
    QVERIFY(Object("trialDialog")->isVisible());
    GrabAtBothSizes("trial_dialog");
    ClickAndFrame(Object("cancelTrialButton"));
    QVERIFY2(Warnings().isEmpty(), qPrintable(Warnings()));
}

void TrialsTest::cleanupTestCase() {
    // The warnings are collected by closing the station, so those that arise while the scene is
    // taken down count as well.
    const QStringList warnings = CloseStation();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TrialsTest)
#include "app_trials_test.moc"
