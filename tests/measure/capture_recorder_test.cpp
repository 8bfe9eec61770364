// The recorder behind the live capture: the journal while a capture runs, saving off the frame
// loop, failed saves that keep their samples and their name, captures that never merge, the
// video's last frame, a stalled screen, and a full disk. Real plate links on loopback, real files,
// the test clock.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

#include "core/log.h"
#include "storage/capture_journal.h"
#include "core/recording_session.h"
#include "storage/data_file.h"
#include "storage/new_file.h"
#include "support/capture_scene.h"

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#endif

namespace footstation {
namespace {

namespace stdfs = std::filesystem;
using test::PlateDatagram;

struct RecorderFixture : ::testing::Test, test::CaptureScene {
    ScopedLogCapture log;
    void SetUp() override { Start(); }
    void TearDown() override { driver.loop.RemoveAll(); }

    std::size_t SamplesIn(const std::string& base) { return ReadDataFile(DataFile(base)).zuoList->size(); }
};

TEST_F(RecorderFixture, TheJournalHoldsTheSamplesWhileTheCaptureRuns) {
    const std::string base = StartRecording();
    for (int i = 0; i < 6; ++i) StepBoth(PlateDatagram(10 * i, 3, 4, 5));
    ui.recorder.WaitIdle();  // one pass of the worker: what it was handed is on disk
    const JournalContents journal = ReadCaptureJournal(CaptureJournalPath(base));
    ASSERT_TRUE(journal.valid);
    EXPECT_EQ(journal.recording.zuoList, ui.zuojiaoWeighingScaleList);
    EXPECT_EQ(journal.recording.youList, ui.youjiaoWeighingScaleList);
    EXPECT_EQ(journal.droppedBytes, 0u);
    StopRecording();
    EXPECT_EQ(SamplesIn(base), 6u);
    EXPECT_FALSE(stdfs::exists(CaptureJournalPath(base)));
}

TEST_F(RecorderFixture, AFailedSaveKeepsItsSamplesAndItsNameUntilARetryWritesThem) {
    StorageLayout::SetPlatformFolders({});  // nowhere else to go
    const std::string first = StartRecording();
    driver.RunFrames(5);
    ui.recorder.WaitIdle();  // its journal is made
    StorageLayout::SetDataRootSetting(storage.dir.path() / "unplugged");  // a data root that is not there
    StopRecording();
    ASSERT_EQ(ui.recorderState, RecorderState::Failed);
    StorageLayout::SetDataRootSetting(storage.Root());
    EXPECT_TRUE(stdfs::exists(CaptureJournalPath(first)));

    // A stop without a capture while the name is still the failed recording's: nothing written.
    StopRecording();
    EXPECT_FALSE(stdfs::exists(DataFile(first)));
    EXPECT_TRUE(log.sink().Contains("is a recording's own name"));

    // The next capture keeps the unsaved samples; its own file holds its own samples only.
    storage.clock.AdvanceMs(2000);
    const std::string second = StartRecording();
    driver.RunFrames(3);
    StopRecording();
    EXPECT_EQ(SamplesIn(second), 3u);
    EXPECT_EQ(ui.recorderState, RecorderState::Failed);  // the first still waits
    EXPECT_EQ(ui.recorder.UnsavedCount(), 1u);

    ui.RetryDataFile();
    WaitForSave();
    EXPECT_EQ(ui.recorderState, RecorderState::Saved);
    EXPECT_EQ(SamplesIn(first), 5u);
    EXPECT_FALSE(stdfs::exists(StorageLayout::DataFolder() / (first + "-2.txt")));
    EXPECT_FALSE(stdfs::exists(CaptureJournalPath(first)));
}

TEST_F(RecorderFixture, ACaptureWhoseStopWasMissedEndsAtTheNextStart) {
    const std::string first = StartRecording();
    driver.RunFrames(3);
    ui.SetEnabled(false);
    session.On_Stop_Capture.Raise();  // missed
    driver.RunFrames(2);                 // a disabled view takes no samples
    ui.SetEnabled(true);
    driver.RunFrames(2);
    storage.clock.AdvanceMs(1000);
    const std::string second = StartRecording();
    driver.RunFrames(4);
    StopRecording();
    EXPECT_EQ(SamplesIn(first), 5u);
    EXPECT_EQ(SamplesIn(second), 4u);
}

TEST_F(RecorderFixture, TheVideosLastFrameEndsTheSamplingAndTheStopWritesTheFile) {
    const std::string base = StartRecording();
    driver.RunFrames(3);
    EXPECT_EQ(session.samplesTaken.load(), 3u);
    session.On_Last_Frame.Raise();
    driver.RunFrames(4);  // the video is being finished
    EXPECT_EQ(session.samplesTaken.load(), 3u);
    EXPECT_FALSE(stdfs::exists(DataFile(base)));
    StopRecording();
    EXPECT_EQ(SamplesIn(base), 3u);
    EXPECT_EQ(session.samplesTaken.load(), 0u);
    session.On_Last_Frame.Raise();  // with no capture it does nothing
    EXPECT_EQ(ui.recorderState, RecorderState::Saved);
}

TEST_F(RecorderFixture, TheStopOfAnHourLongCaptureKeepsTheLoopRunning) {
    const std::string base = StartRecording();
    driver.Advance(3600.0, 0.1);
    ASSERT_EQ(ui.zuojiaoWeighingScaleList.size(), 180000u);
    session.On_Stop_Capture.Raise();
    // The stop handed the samples over and returned: the file is written on the worker while
    // the loop goes on with its steps.
    EXPECT_EQ(ui.recorderState, RecorderState::Saving);
    const std::int64_t steps = driver.loop.FixedStepCount();
    driver.RunFrames(5);
    EXPECT_EQ(driver.loop.FixedStepCount(), steps + 5);
    WaitForSave();
    EXPECT_EQ(ui.recorderState, RecorderState::Saved);
    EXPECT_EQ(SamplesIn(base), 180000u);
}

TEST_F(RecorderFixture, AScreenStalledForTwoSecondsLosesNoSampleAndKeepsEachAtItsTime) {
    StartRecording();
    driver.RunFrames(1);
    // The plates go on sending at 50 a second while the frame loop stands still for 2 s; then one
    // late frame catches up, each of its steps taking the datagram that had arrived by its time.
    constexpr int kStalled = 100;
    for (int i = 1; i <= kStalled; ++i) {
        driver.clock.Advance(0.02);
        sender.Send(left.BoundPort(), PlateDatagram(i, 0, 0, 0));
        sender.Send(right.BoundPort(), PlateDatagram(0, 0, i, 0));
        ASSERT_TRUE(test::WaitFor([&] {
            return left.weighingScaleQueue.Count() == static_cast<std::size_t>(i) &&
                   right.weighingScaleQueue.Count() == static_cast<std::size_t>(i);
        }));
    }
    driver.loop.Tick();
    ASSERT_EQ(ui.zuojiaoWeighingScaleList.size(), 1u + kStalled);
    for (int i = 1; i <= kStalled; ++i) {
        ASSERT_EQ(ui.zuojiaoWeighingScaleList[static_cast<std::size_t>(i)].sum, static_cast<float>(i) / 10.0f) << i;
        ASSERT_EQ(ui.youjiaoWeighingScaleList[static_cast<std::size_t>(i)].TopRight, static_cast<float>(i)) << i;
    }
    EXPECT_EQ(left.DroppedCount() + right.DroppedCount(), 0u);
    StopRecording();
    // Without a capture the screen keeps its short queue and its catch-up cap again.
    EXPECT_EQ(left.weighingScaleQueue.Capacity(), left.queueCapacity);
    EXPECT_EQ(driver.loop.CatchUpHolds(), 0);
}

#ifndef _WIN32
// A data root on a disk that fills up: a small tmpfs where mounting is allowed, else a file-size
// limit on this process (writes then fail with EFBIG instead of ENOSPC).
class FullDisk {
public:
    explicit FullDisk(const stdfs::path& where) : where_(where) {
        stdfs::create_directories(where);
        mounted_ = mount("tmpfs", where.c_str(), "tmpfs", 0, "size=256k") == 0;
        if (!mounted_) std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FullDisk() {
        Free();
        if (mounted_) umount2(where_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    void Fill() {
        if (!mounted_) {
            rlimit limit{4, RLIM_INFINITY};
            getrlimit(RLIMIT_FSIZE, &saved_);
            limit.rlim_max = saved_.rlim_max;
            setrlimit(RLIMIT_FSIZE, &limit);
            return;
        }
        std::FILE* f = std::fopen((where_ / "filler").c_str(), "wb");
        static const char block[4096] = {};
        while (f && std::fwrite(block, 1, sizeof block, f) == sizeof block && std::fflush(f) == 0) {
        }
        if (f) std::fclose(f);
    }
    void Free() {
        if (!mounted_) {
            if (saved_.rlim_cur != 0) setrlimit(RLIMIT_FSIZE, &saved_);
            return;
        }
        std::error_code ignored;
        stdfs::remove(where_ / "filler", ignored);
    }

private:
    stdfs::path where_;
    bool mounted_ = false;
    rlimit saved_{0, 0};
};

TEST_F(RecorderFixture, AFullDiskShowsTheErrorKeepsTheSamplesAndWritesThemOnceThereIsSpace) {
    FullDisk disk(storage.dir.path() / "disk");
    StorageLayout::SetDataRootSetting(storage.dir.path() / "disk");
    StorageLayout::SetPlatformFolders({});
    stdfs::create_directories(StorageLayout::DataFolder());
    const std::string earlier = "recording_2024_03_07_09_00_00_000.mp4";
    const std::string earlierText = WriteDataFileText(Pressure1{{WeighingScaleCapture{1, 2, 3, 4, 5, 6, 7, 8, 9}}, {{}}});
    ASSERT_TRUE(CreateNewFile(DataFile(earlier), earlierText).ok());

    disk.Fill();
    const std::string base = StartRecording();
    for (int i = 0; i < 25; ++i) StepBoth(PlateDatagram(i, 1, 2, 3));
    ui.recorder.WaitIdle();
    driver.RunFrames(1);
    const Pressure1 expected{ui.zuojiaoWeighingScaleList, ui.youjiaoWeighingScaleList};
    const std::string why = disk.Mounted() ? std::strerror(ENOSPC) : std::strerror(EFBIG);
    EXPECT_NE(ui.lastError.find(why), std::string::npos) << ui.lastError;  // shown while capturing
    session.On_Stop_Capture.Raise();
    WaitForSave();
    EXPECT_EQ(ui.recorderState, RecorderState::Failed);
    EXPECT_NE(ui.lastError.find(why), std::string::npos) << ui.lastError;
    EXPECT_EQ(ui.recorder.UnsavedCount(), 1u);
    driver.Advance(3.0);
    EXPECT_EQ(ui.recorderState, RecorderState::Failed);

    // Space returns: the next automatic retry (every 5 s) writes the samples under their own name.
    disk.Free();
    driver.Advance(2.5);
    WaitForSave();
    EXPECT_EQ(ui.recorderState, RecorderState::Saved) << ui.lastError;
    EXPECT_TRUE(test::ReadFile(DataFile(base)) == WriteDataFileText(expected));
    EXPECT_EQ(test::ReadFile(DataFile(earlier)), earlierText);  // nothing on disk was damaged
    EXPECT_FALSE(stdfs::exists(CaptureJournalPath(base)));
}

TEST_F(RecorderFixture, ADataFileThatHadToGoElsewhereIsShownThereAndMovedBackOnceThereIsSpace) {
    // The data root on a full disk; the persistent data folder elsewhere takes the file.
    FullDisk disk(storage.dir.path() / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << "needs a tmpfs to fill (mount is not allowed here)";
    StorageLayout::SetDataRootSetting(storage.dir.path() / "disk");
    stdfs::create_directories(StorageLayout::DataFolder());
    disk.Fill();
    const std::string base = StartRecording();
    for (int i = 0; i < 25; ++i) StepBoth(PlateDatagram(i, 1, 2, 3));
    const Pressure1 expected{ui.zuojiaoWeighingScaleList, ui.youjiaoWeighingScaleList};
    session.On_Stop_Capture.Raise();
    WaitForSave();
    const stdfs::path elsewhere = storage.Persistent() / "yalidian" / (base + ".txt");
    EXPECT_EQ(ui.recorderState, RecorderState::SavedElsewhere);
    EXPECT_NE(ui.lastError.find(elsewhere.string()), std::string::npos) << ui.lastError;  // on the screen
    EXPECT_NE(ui.lastError.find("moved beside its video once"), std::string::npos) << ui.lastError;
    EXPECT_TRUE(test::ReadFile(elsewhere) == WriteDataFileText(expected));
    driver.Advance(6.0);
    EXPECT_EQ(ui.recorderState, RecorderState::SavedElsewhere);  // still full

    // Space returns: the next try moves it beside its video, where the review looks for it.
    disk.Free();
    ASSERT_TRUE(test::WaitFor([&] {
        driver.Advance(1.0);
        return ui.recorderState == RecorderState::Saved;
    })) << ui.lastError;
    EXPECT_TRUE(test::ReadFile(DataFile(base)) == WriteDataFileText(expected));
    EXPECT_FALSE(stdfs::exists(elsewhere));
    EXPECT_EQ(ui.lastDataFilePath, DataFile(base).string());
    EXPECT_TRUE(ui.lastError.empty()) << ui.lastError;
}
#endif

}  // namespace
}  // namespace footstation
