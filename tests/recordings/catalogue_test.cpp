// The SQLite catalogue: trials begun and completed, what a crash leaves, deletion of trials and
// subjects, and the list's filter and search.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene_object.h"
#include "platform/widgets.h"
#include "recordings/all_delete_panel.h"
#include "recordings/delete_panel.h"
#include "recordings/sqlite_catalogue.h"
#include "support/storage_scope.h"
#include "support/test_support.h"

namespace footstation {
namespace {

// The order of the members matters: path is built from dir, and db is opened from path. They are
// destroyed in reverse, so the catalogue goes before its temporary folder.
struct CatalogueTest : ::testing::Test {
    test::TempDir dir;
    std::filesystem::path path = SqliteCatalogue::PathIn(dir.path() / "root");
    std::unique_ptr<SqliteCatalogue> db = Open();

    // Also used within a test to open the same file again, as a restarted process would. The check
    // is an EXPECT because ASSERT can only be used in functions that return void.
    std::unique_ptr<SqliteCatalogue> Open() {
        auto c = std::make_unique<SqliteCatalogue>(path);
        EXPECT_TRUE(c->ok()) << c->error();
        return c;
    }
    // Static, so that the deletion test further down can use it without the fixture. Every trial
    // gets the same start, so the order in which the list test expects its trials cannot come from
    // the start time alone.
    static Trial MakeTrial(std::string recording, std::string subject, TrialCondition condition = {}) {
        Trial t;
        t.recording = std::move(recording);
        t.subjectId = std::move(subject);
        t.condition = std::move(condition);
        t.start = "2026-12-25T10:00:00";
        return t;
    }
    // Keeps the order in which Trials returns them, so a comparison with the result checks the
    // sorting as well as the selection.
    std::vector<std::string> Listed(const TrialFilter& filter) {
        std::vector<std::string> names;
        for (const Trial& t : db->Trials(filter)) names.push_back(t.recording);
        return names;
    }
};

TEST_F(CatalogueTest, ATrialBegunAndNeverCompletedSurvivesTheProcessAndCompletesLater) {
    Trial t = MakeTrial("recording_2026_12_25_10_00_00_000.mp4", "P-017",
                        {"feet together", "closed", "foam", "after lunch"});
    // 0.1 has no exact binary form, and the calibration is compared for equality after reopening,
    // so the stored number must come back unrounded.
    t.calibration.left = PlateCalibration{0.1, "2026-12-20T08:00:00"};
    t.calibration.right = PlateCalibration{0.125, "2026-12-20T08:05:00"};
    ASSERT_EQ(db->BeginTrial(t), "");
    EXPECT_NE(db->BeginTrial(t), "") << "a recording has one trial";
    // Without the reset, the assignment below would run Open() first and have two catalogues on
    // the same file for a moment.
    db.reset();  // the process ends without the stop

    db = Open();
    std::optional<Trial> read = db->FindTrial(t.recording);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->Complete());
    EXPECT_EQ(read->condition, t.condition);
    EXPECT_EQ(read->calibration, t.calibration);
    ASSERT_TRUE(db->FindSubject("P-017")) << "an unknown subject is created with its ID alone";
    EXPECT_EQ(db->FindSubject("P-017")->name, "");

    // The recording's name is the key to the trial. A name that was never begun is refused, not
    // added as a new trial.
    ASSERT_EQ(db->CompleteTrial(t.recording, 30.0, "left 1.00-1.20"), "");
    read = db->FindTrial(t.recording);
    EXPECT_EQ(read->durationS, 30.0);
    EXPECT_EQ(read->silentSpans, "left 1.00-1.20");
    EXPECT_NE(db->CompleteTrial("recording_unknown.mp4", 1.0), "");
}

// The refusal is tried with two trials and again with one left, so removing some of a subject's
// trials is not enough.
TEST_F(CatalogueTest, ASubjectIsDeletedOnlyOnceItsTrialsAreGone) {
    ASSERT_EQ(db->SaveSubject({"P-1", "Ada Example", 1980, "f", 168.0, 61.5}), "");
    ASSERT_EQ(db->BeginTrial(MakeTrial("recording_a.mp4", "P-1")), "");
    ASSERT_EQ(db->BeginTrial(MakeTrial("recording_b.mp4", "P-1")), "");
    EXPECT_NE(db->DeleteSubject("P-1"), "");
    ASSERT_TRUE(db->FindSubject("P-1"));
    EXPECT_EQ(db->FindSubject("P-1")->massKg, 61.5) << "a trial of a known subject keeps the subject's details";

    ASSERT_EQ(db->DeleteTrial("recording_a.mp4"), "");
    EXPECT_EQ(db->DeleteTrial("recording_a.mp4"), "") << "deleting again is no error";
    EXPECT_NE(db->DeleteSubject("P-1"), "");
    ASSERT_EQ(db->DeleteTrial("recording_b.mp4"), "");
    EXPECT_EQ(db->DeleteSubject("P-1"), "");
    EXPECT_FALSE(db->FindSubject("P-1"));
}

TEST_F(CatalogueTest, TheListFiltersBySubjectAndSearchesIdsAndNamesLiterally) {
    ASSERT_EQ(db->SaveSubject({"P-1", "Ada Example", {}, "", {}, {}}), "");
    ASSERT_EQ(db->SaveSubject({"Q_2", "Bo Sample", {}, "", {}, {}}), "");
    ASSERT_EQ(db->BeginTrial(MakeTrial("recording_1.mp4", "P-1")), "");
    ASSERT_EQ(db->BeginTrial(MakeTrial("recording_2.mp4", "Q_2")), "");
    ASSERT_EQ(db->BeginTrial(MakeTrial("recording_3.mp4", "P-1")), "");
    ASSERT_EQ(db->BeginTrial(MakeTrial("recording_4.mp4", "")), "");
    using Names = std::vector<std::string>;
    // In an SQL LIKE pattern "_" stands for any one character and "%" for any run of them, so an
    // unescaped search would list far more than expected here. All the recording names contain "_"
    // too, yet only the trial of Q_2 is found: the search does not look at recording names. In the
    // last row the subject and the search must both match, and Ada is not Q_2.
    struct Case {
        TrialFilter filter;
        Names listed;
    } cases[] = {
        {{}, {"recording_4.mp4", "recording_3.mp4", "recording_2.mp4", "recording_1.mp4"}},
        {{"P-1", ""}, {"recording_3.mp4", "recording_1.mp4"}},
        {{"P-", ""}, {}},                                  // the filter is the exact ID
        {{"", "p-"}, {"recording_3.mp4", "recording_1.mp4"}},  // search: part of the ID, any case
        {{"", "SAMPLE"}, {"recording_2.mp4"}},             // or of the name
        {{"", "_"}, {"recording_2.mp4"}},                  // no wildcards: "_" is a character
        {{"", "%"}, {}},
        {{"", "' OR 1=1 --"}, {}},                         // bound, never spliced into the SQL
        {{"Q_2", "ada"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("subject \"" + c.filter.subjectId + "\", search \"" + c.filter.search + "\"");
        EXPECT_EQ(Listed(c.filter), c.listed);
    }
    // MakeTrial never sets a subject name, so this one comes from the saved subject.
    EXPECT_EQ(db->Trials({"", "ada"}).front().subjectName, "Ada Example");
    ASSERT_EQ(db->Subjects("b").size(), 1u);
    EXPECT_EQ(db->Subjects("b").front().id, "Q_2");
}

TEST_F(CatalogueTest, AFolderThatCannotHoldTheDatabaseIsReported) {
    std::filesystem::create_directories(dir.path() / "blocked");
    // A plain file stands where the database's folder would have to be, so creating the database
    // fails whatever rights the test runs with.
    std::ofstream(dir.path() / "blocked" / "file") << "x";
    SqliteCatalogue bad(dir.path() / "blocked" / "file" / "catalogue.db");
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error(), "");
    // A catalogue that failed to open can still be called: writing returns an error and the list
    // is empty.
    EXPECT_NE(bad.BeginTrial(MakeTrial("recording_1.mp4", "P-1")), "");
    EXPECT_TRUE(bad.Trials().empty());
}

TEST(CatalogueDeletion, DeletingARecordingDeletesItsTrialAndKeepsTheSubject) {
    test::StorageScope storage;
    SqliteCatalogue db(SqliteCatalogue::PathIn(storage.Root()));
    ASSERT_TRUE(db.ok()) << db.error();
    const std::string kept = "recording_2024_03_07_10_11_12_123.mp4", gone = "recording_2024_03_07_10_15_00_001.mp4";
    // Each recording consists of a video, a data file named by adding ".txt" to the whole video
    // name, and a trial under the video name.
    for (const std::string& name : {kept, gone}) {
        std::ofstream(StorageLayout::VideoFolder() / name) << "x";
        std::ofstream(StorageLayout::DataFolder() / (name + ".txt")) << "x";
        ASSERT_EQ(db.BeginTrial(CatalogueTest::MakeTrial(name, "P-1")), "");
    }
    HeadlessSceneObject dialog{false};
    HeadlessText error;
    DeletePanel panel;
    panel.panel = &dialog;
    panel.errorText = &error;
    panel.catalogue = &db;
    // Open chooses the recording; OnDeleteBtn takes no name and deletes the one chosen here.
    panel.Open(gone);
    panel.OnDeleteBtn();
    EXPECT_EQ(panel.lastError, "");
    EXPECT_FALSE(std::filesystem::exists(StorageLayout::VideoFolder() / gone));
    EXPECT_FALSE(db.FindTrial(gone));
    EXPECT_TRUE(db.FindTrial(kept));
    EXPECT_TRUE(db.FindSubject("P-1"));

    // Delete all: every trial whose recording is gone goes too.
    AllDeletePanel all;
    all.panel = &dialog;
    all.errorText = &error;
    all.catalogue = &db;
    // One recording is still there at this point, so this call has to remove its files and then
    // its trial. The subject stays although no trial refers to it any more.
    all.OnAllDeleteBtn();
    EXPECT_EQ(all.lastError, "");
    EXPECT_TRUE(db.Trials().empty());
    EXPECT_TRUE(db.FindSubject("P-1"));
}

}  // namespace
}  // namespace footstation
