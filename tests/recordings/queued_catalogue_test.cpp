// The station's catalogue on its SQLite file through the queue: a trial recorded while another
// program holds the file's write lock waits, says so, and is written once the lock goes; a file
// deleted while the station runs is noticed before the next write; a damaged file is kept aside;
// a refused change is said so and never taken for written.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>

#include "recordings/sqlite_catalogue.h"
#include "recordings/station_catalogue.h"
#include "recordings/trial_keeper.h"
#include "support/capture_scene.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<QueuedCatalogue> StationCatalogue(const std::filesystem::path& root) {
    CatalogueSettings settings;
    settings.retrySeconds = 0.1;
    std::string error;
    auto c = OpenStationCatalogue(settings, root, error);
    EXPECT_TRUE(c) << error;
    return c;
}

Trial MakeTrial(const std::string& recording) {
    Trial t;
    t.recording = recording;
    t.subjectId = "S-1";
    t.station = "east";
    return t;
}

TEST(QueuedCatalogue, ATrialRecordedWhileAnotherProgramHoldsTheLockWaitsSaysSoAndIsWrittenAfter) {
    test::CaptureScene live;
    const std::filesystem::path root = live.storage.Root();
    { ASSERT_TRUE(SqliteCatalogue(SqliteCatalogue::PathIn(root)).ok()); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(SqliteCatalogue::PathIn(root).string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO subjects (id) VALUES ('unsaved')", nullptr, nullptr, nullptr), SQLITE_OK);

    std::unique_ptr<QueuedCatalogue> catalogue = StationCatalogue(root);
    TrialKeeper keeper;
    keeper.capture = &live.ui;
    keeper.catalogue = catalogue.get();
    keeper.wallClock = &live.storage.clock;
    keeper.stationId = "east";
    keeper.trialSeconds = 0.5;
    std::string base;
    keeper.startRecording = [&] { base = live.StartRecording(); };
    int stops = 0;
    keeper.stopRecording = [&] {
        ++stops;
        live.session.On_Stop_Capture.Raise();
    };
    live.Start();
    live.driver.loop.Add(keeper);
    keeper.Arm();
    for (int i = 0; i < 100 && stops == 0; ++i) live.StepBoth(test::PlateDatagram(300, 200, 250, 250));
    live.WaitForSave();
    ASSERT_EQ(stops, 1) << "the timed trial ran to its end";

    EXPECT_FALSE(catalogue->Drain(10s)) << "the lock holds the changes";
    keeper.Update();
    EXPECT_EQ(catalogue->TrialState(base), TrialWriteState::Waiting);
    EXPECT_EQ(keeper.catalogueText.rfind("Trial waits for the catalogue (2 changes waiting): the catalogue is busy", 0), 0u)
        << keeper.catalogueText;
    // The list shows the trial all the same, from the queue.
    const std::optional<Trial> shown = catalogue->FindTrial(base);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->durationS, 0.5);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(catalogue->Drain(10s)) << catalogue->Problem();
    keeper.Update();
    EXPECT_EQ(keeper.catalogueText, "");
    SqliteCatalogue file(SqliteCatalogue::PathIn(root));
    const std::optional<Trial> written = file.FindTrial(base);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->durationS, 0.5);
    EXPECT_EQ(written->station, "east");
    live.driver.loop.Remove(keeper);
}

#ifndef _WIN32
// (Windows moves or deletes no file that a program holds open.)
TEST(QueuedCatalogue, ACatalogueDeletedWhileTheStationRunsIsNoticedBeforeTheNextWrite) {
    test::TempDir root;
    std::unique_ptr<QueuedCatalogue> catalogue = StationCatalogue(root.path());
    EXPECT_EQ(catalogue->BeginTrial(MakeTrial("recording_a.mp4")), "");
    ASSERT_TRUE(catalogue->Drain(10s)) << catalogue->Problem();
    const std::filesystem::path file = SqliteCatalogue::PathIn(root.path());
    std::filesystem::rename(file, root.path() / "moved.db");
    for (const char* tail : {"-wal", "-shm"}) std::filesystem::remove(file.string() + tail);

    EXPECT_EQ(catalogue->BeginTrial(MakeTrial("recording_b.mp4")), "");
    ASSERT_TRUE(catalogue->Drain(10s)) << catalogue->Problem();
    ASSERT_TRUE(std::filesystem::exists(file)) << "written into a new file at the catalogue's place, not the moved one";
    SqliteCatalogue now(file);
    EXPECT_TRUE(now.FindTrial("recording_b.mp4"));
    EXPECT_EQ(now.Trials().size(), 1u);
}
#endif

TEST(QueuedCatalogue, ADamagedCatalogueIsKeptAsideAndReported) {
    test::TempDir root;
    const std::filesystem::path file = SqliteCatalogue::PathIn(root.path());
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string(8192, 'x');
    }
    SqliteCatalogue opened(file);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_NE(opened.notice().find("is damaged"), std::string::npos) << opened.notice();
    std::size_t aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(root.path()))
        if (e.path().filename().string().rfind("catalogue.damaged-", 0) == 0 && std::filesystem::file_size(e.path()) == 8192) ++aside;
    EXPECT_EQ(aside, 1u);
    EXPECT_EQ(opened.BeginTrial(MakeTrial("recording_c.mp4")), "");
}

TEST(QueuedCatalogue, ARefusedChangeIsSaidSoAndNeverTakenForWritten) {
    test::TempDir root;
    std::unique_ptr<QueuedCatalogue> catalogue = StationCatalogue(root.path());
    EXPECT_EQ(catalogue->BeginTrial(MakeTrial("recording_d.mp4")), "");
    EXPECT_EQ(catalogue->BeginTrial(MakeTrial("recording_d.mp4")), "");  // a second trial for one recording
    ASSERT_TRUE(catalogue->Drain(10s));
    EXPECT_EQ(catalogue->TrialState("recording_d.mp4"), TrialWriteState::Refused);
    EXPECT_EQ(catalogue->Refused(), 1u);
    EXPECT_NE(catalogue->LastRefusal().find("UNIQUE constraint failed"), std::string::npos) << catalogue->LastRefusal();
    EXPECT_EQ(catalogue->Problem(), "") << "nothing waits";
    EXPECT_EQ(catalogue->Trials().size(), 1u);
}

}  // namespace
}  // namespace footstation
