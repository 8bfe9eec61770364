// The capture journal on disk and the recovery of journals that a crash left behind, with real
// files in a temporary data root.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "core/log.h"
#include "storage/capture_journal.h"
#include "storage/capture_recorder.h"
#include "storage/data_file.h"
#include "storage/journal_recovery.h"
#include "storage/new_file.h"
#include "support/storage_scope.h"
#include "support/test_support.h"

namespace fs {
namespace {

namespace stdfs = std::filesystem;

const std::string kBase = "recording_2024_03_07_10_11_12_123.mp4";

// Samples with awkward values: every field differs, signs, a tiny and a non-finite value.
Pressure1 SomeSamples(int n) {
    Pressure1 p;
    for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        p.zuoList.push_back({-548.0f + f, 1057.0f / (f + 3.0f), 0.1f * f, f, -f, 1e-7f, 3.4e38f, 7.5f, -2.25f});
        p.youList.push_back({f / 3.0f, -0.0f, 400.0f - f, 12.0f, 13.0f, 14.0f, 15.0f,
                             i == 2 ? std::numeric_limits<float>::infinity() : 1.0f, 0.0f});
    }
    return p;
}

std::vector<std::uint8_t> JournalBytes(const Pressure1& p) {
    std::vector<std::uint8_t> bytes(CaptureJournalFormat::kMagic.begin(), CaptureJournalFormat::kMagic.end());
    for (std::size_t i = 0; i < p.zuoList.size(); ++i) {
        const JournalEntry e = EncodeJournalEntry(p.zuoList[i], p.youList[i]);
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    return bytes;
}

void WriteBytes(const stdfs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool SameBits(const Pressure1& a, const Pressure1& b) {
    auto same = [](const std::vector<WeighingScaleCapture>& x, const std::vector<WeighingScaleCapture>& y) {
        return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
    };
    return same(a.zuoList, b.zuoList) && same(a.youList, b.youList);
}

TEST(CaptureJournal, EntriesCarryEveryBitAndAChecksum) {
    EXPECT_EQ(Crc32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("123456789"), 9)), 0xCBF43926u);
    const Pressure1 p = SomeSamples(4);
    const JournalContents read = DecodeCaptureJournal(JournalBytes(p));
    ASSERT_TRUE(read.valid);
    EXPECT_EQ(read.droppedBytes, 0u);
    EXPECT_TRUE(SameBits(read.recording, p));  // -0.0, infinity and 3.4e38 included

    // A flipped bit in an entry ends the journal there; a file of another kind is not read.
    std::vector<std::uint8_t> bytes = JournalBytes(p);
    bytes[CaptureJournalFormat::kHeaderBytes + 2 * CaptureJournalFormat::kEntryBytes + 5] ^= 0x10;
    EXPECT_EQ(DecodeCaptureJournal(bytes).recording.zuoList.size(), 2u);
    EXPECT_EQ(DecodeCaptureJournal(bytes).droppedBytes, 2 * CaptureJournalFormat::kEntryBytes);
    const std::string other = "{\"zuoList\":[]}";
    EXPECT_FALSE(DecodeCaptureJournal({reinterpret_cast<const std::uint8_t*>(other.data()), other.size()}).valid);
}

TEST(CaptureJournal, AJournalCutAtEveryByteOfItsLastEntryRecoversTheEntriesBeforeIt) {
    test::StorageScope storage;
    ScopedLogCapture quiet;
    const Pressure1 p = SomeSamples(3);
    const std::vector<std::uint8_t> whole = JournalBytes(p);
    const std::size_t lastStart = whole.size() - CaptureJournalFormat::kEntryBytes;
    Pressure1 firstTwo = p;
    firstTwo.zuoList.pop_back();
    firstTwo.youList.pop_back();
    const std::string want = WriteDataFileText(firstTwo);
    const stdfs::path data = StorageLayout::DataFilePath(kBase);
    for (std::size_t cut = lastStart; cut < whole.size(); ++cut) {
        WriteBytes(CaptureJournalPath(kBase), {whole.data(), cut});
        const std::vector<JournalRecovery> done = RecoverCaptureJournals();
        ASSERT_EQ(done.size(), 1u) << cut;
        EXPECT_EQ(done[0].samples, 2u) << cut;
        EXPECT_EQ(done[0].droppedBytes, cut - lastStart) << cut;
        EXPECT_TRUE(test::ReadFile(data) == want) << cut;
        stdfs::remove(data);
    }
    // A cut inside the header: a journal without samples yet.
    for (std::size_t cut = 0; cut < CaptureJournalFormat::kHeaderBytes; ++cut) {
        const JournalContents read = DecodeCaptureJournal({whole.data(), cut});
        EXPECT_TRUE(read.valid && read.recording.zuoList.empty()) << cut;
    }
}

TEST(CaptureJournal, TheFileWritesAtItsOwnOffsetsAndIsLockedWhileOpen) {
    test::StorageScope storage;
    const stdfs::path path = CaptureJournalPath(kBase);
    EXPECT_EQ(path, storage.Root() / "yalidian" / (kBase + ".journal"));
    const Pressure1 p = SomeSamples(5);
    std::vector<JournalEntry> entries;
    for (std::size_t i = 0; i < p.zuoList.size(); ++i) entries.push_back(EncodeJournalEntry(p.zuoList[i], p.youList[i]));

    CaptureJournalFile file;
    ASSERT_TRUE(file.Create(path)) << file.Error();
    EXPECT_EQ(TryLockJournal(path), -1);  // a writer holds it
    EXPECT_EQ(file.Write({entries.data(), 2}), 2u);
    EXPECT_EQ(file.Write({entries.data() + 2, 3}), 3u);
    EXPECT_TRUE(file.Sync());
    EXPECT_TRUE(SameBits(ReadCaptureJournal(path).recording, p));  // readable while it is written
    file.Close();
    const int lock = TryLockJournal(path);
    EXPECT_GE(lock, 0);
    UnlockJournal(lock);

    // An existing journal is never taken over.
    CaptureJournalFile again;
    EXPECT_FALSE(again.Create(path));
    EXPECT_NE(again.Error().find(path.string()), std::string::npos) << again.Error();
}

TEST(CaptureJournal, TheRecorderJournalsEveryStepOfEachCaptureInItsOwnJournal) {
    test::StorageScope storage;
    const Pressure1 p = SomeSamples(7);
    CaptureRecorder recorder;  // no loop: saves on the caller's thread
    // Steps handed over at once after the start, before the worker has even woken, and two
    // captures back to back: each journal holds its own capture's steps, all of them.
    recorder.Begin("a.mp4");
    for (int i = 0; i < 3; ++i) recorder.Journal(p.zuoList[static_cast<std::size_t>(i)], p.youList[static_cast<std::size_t>(i)]);
    recorder.Finish(Pressure1{});
    recorder.Begin("b.mp4");
    for (std::size_t i = 3; i < 7; ++i) recorder.Journal(p.zuoList[i], p.youList[i]);
    recorder.WaitIdle();
    const JournalContents b = ReadCaptureJournal(CaptureJournalPath("b.mp4"));
    Pressure1 last4{{p.zuoList.begin() + 3, p.zuoList.end()}, {p.youList.begin() + 3, p.youList.end()}};
    EXPECT_TRUE(SameBits(b.recording, last4));
    EXPECT_FALSE(stdfs::exists(CaptureJournalPath("a.mp4")));  // a's data file was written
    EXPECT_EQ(recorder.State(), RecorderState::Capturing);
}

struct RecoveryFixture : ::testing::Test {
    test::StorageScope storage;
    ScopedLogCapture log;
    stdfs::path Data(const std::string& name) const { return storage.Root() / "yalidian" / name; }
};

TEST_F(RecoveryFixture, AJournalBecomesTheDataFileAnUndisturbedCaptureWouldHaveWritten) {
    const Pressure1 p = SomeSamples(6);
    std::vector<std::uint8_t> bytes = JournalBytes(p);
    bytes.resize(bytes.size() - 30);  // the last entry was half written
    WriteBytes(CaptureJournalPath(kBase), bytes);
    // The recording's video, as a crash left it: kept and paired by name.
    const stdfs::path video = storage.Root() / "video" / kBase;
    WriteBytes(video, std::vector<std::uint8_t>{0, 0, 0, 24, 'f', 't', 'y', 'p'});

    const std::vector<JournalRecovery> done = RecoverCaptureJournals();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].outcome, JournalRecovery::Outcome::Recovered);
    EXPECT_EQ(done[0].samples, 5u);
    EXPECT_EQ(done[0].dataFile, Data(kBase + ".txt"));
    EXPECT_EQ(done[0].video, video);
    Pressure1 firstFive = p;
    firstFive.zuoList.resize(5);
    firstFive.youList.resize(5);
    EXPECT_EQ(test::ReadFile(Data(kBase + ".txt")), WriteDataFileText(firstFive));
    EXPECT_FALSE(stdfs::exists(CaptureJournalPath(kBase)));
    EXPECT_EQ(test::ReadFile(video).size(), 8u);
    EXPECT_TRUE(log.sink().Contains("recovered 5 samples per foot of " + kBase)) << log.sink().Entries()[0].line;
    EXPECT_TRUE(log.sink().Contains(video.string()));
    EXPECT_TRUE(RecoverCaptureJournals().empty());  // nothing left to do
}

TEST_F(RecoveryFixture, AnExistingDataFileIsNeverOverwritten) {
    const Pressure1 p = SomeSamples(4);
    struct Case {
        const char* name;
        std::string existing;  // the data file already there
        JournalRecovery::Outcome outcome;
        const char* samplesGoTo;  // where the journal's samples end up ("" when the file holds them)
    };
    const Case cases[] = {
        // The crash came after the data file was written and before the journal was removed.
        {"a.mp4", WriteDataFileText(p), JournalRecovery::Outcome::AlreadySaved, ""},
        {"b.mp4", "someone else's\n", JournalRecovery::Outcome::Recovered, "b.mp4-2.txt"},
        {"c.mp4", WriteDataFileText(Pressure1{}), JournalRecovery::Outcome::Recovered, "c.mp4-2.txt"},
    };
    for (const Case& c : cases) {
        WriteBytes(CaptureJournalPath(c.name), JournalBytes(p));
        ASSERT_TRUE(CreateNewFile(Data(std::string(c.name) + ".txt"), c.existing).ok());
    }
    const std::vector<JournalRecovery> done = RecoverCaptureJournals();
    ASSERT_EQ(done.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(done[i].outcome, c.outcome) << c.name;
        EXPECT_EQ(test::ReadFile(Data(std::string(c.name) + ".txt")), c.existing) << c.name;
        if (*c.samplesGoTo) {
            EXPECT_EQ(test::ReadFile(Data(c.samplesGoTo)), WriteDataFileText(p)) << c.name;
        }
        EXPECT_FALSE(stdfs::exists(CaptureJournalPath(c.name))) << c.name;
    }
}

TEST_F(RecoveryFixture, AJournalInUseOrNotAJournalIsLeftAlone) {
    CaptureJournalFile running;
    ASSERT_TRUE(running.Create(CaptureJournalPath("running.mp4")));
    WriteBytes(CaptureJournalPath("strange.mp4"), std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', '!', '!', '!', '!'});
    const std::vector<JournalRecovery> done = RecoverCaptureJournals();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].outcome, JournalRecovery::Outcome::InUse);
    EXPECT_EQ(done[1].outcome, JournalRecovery::Outcome::Failed);
    EXPECT_TRUE(stdfs::exists(CaptureJournalPath("running.mp4")));
    EXPECT_TRUE(stdfs::exists(CaptureJournalPath("strange.mp4")));
    EXPECT_FALSE(stdfs::exists(Data("running.mp4.txt")));
    EXPECT_FALSE(stdfs::exists(Data("strange.mp4.txt")));
}

}  // namespace
}  // namespace fs
