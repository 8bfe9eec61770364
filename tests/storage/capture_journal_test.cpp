// The capture journal on disk and the recovery of journals that a crash left behind, with real
// files in a temporary data root.

#include <gtest/gtest.h>

#include <algorithm>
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

namespace footstation {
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

    // A flipped bit in an entry costs that entry alone (its slot keeps the last good values); a
    // file of another kind is not read.
    std::vector<std::uint8_t> bytes = JournalBytes(p);
    bytes[CaptureJournalFormat::kHeaderBytes + 2 * CaptureJournalFormat::kEntryBytes + 5] ^= 0x10;
    EXPECT_EQ(DecodeCaptureJournal(bytes).recording.zuoList.size(), 4u);
    EXPECT_EQ(DecodeCaptureJournal(bytes).damagedEntries, 1u);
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
}  // namespace footstation

namespace footstation {
namespace {

// Journals damaged as a disk or a power cut damages them: what is read back, entry by entry. A
// damaged entry's slot keeps the last good values, so every good one keeps its index (its time).
TEST(CaptureJournal, ADamagedEntryKeepsItsSlotAndIsCountedAndEveryGoodOneKept) {
    const Pressure1 p = SomeSamples(10);
    const std::size_t E = CaptureJournalFormat::kEntryBytes;
    const std::size_t H = CaptureJournalFormat::kHeaderBytes;
    struct Case {
        const char* what;
        std::vector<std::size_t> flipped;   // entries with a flipped byte
        std::size_t zeroedTail;             // entries at the end that a power cut left as zeros
        std::size_t cut;                    // bytes missing at the end
        std::size_t samples, damaged, dropped;
        std::vector<SilentSpan> spans;  // the left foot's (the right's are the same)
    };
    const auto left = [](std::uint32_t first, std::uint32_t end) {
        return SilentSpan{false, first, end, SilentSpan::Kind::Damaged};
    };
    const Case cases[] = {
        {"one flipped byte in the middle", {4}, 0, 0, 10, 1, 0, {left(4, 5)}},
        {"the first and the last but one", {0, 8}, 0, 0, 10, 2, 0, {left(0, 1), left(8, 9)}},
        {"two side by side", {3, 4}, 0, 0, 10, 2, 0, {left(3, 5)}},
        {"the last one is torn, not damaged", {9}, 0, 0, 9, 0, E, {}},
        {"a zeroed tail is dropped, not damaged", {2}, 3, 0, 7, 1, 3 * E, {left(2, 3)}},
        {"damage, then a cut entry", {5}, 0, 30, 9, 1, E - 30, {left(5, 6)}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = JournalBytes(p);
        for (std::size_t i : c.flipped) bytes[H + i * E + 7] ^= 0x01;
        std::fill(bytes.end() - static_cast<std::ptrdiff_t>(c.zeroedTail * E), bytes.end(), 0);
        bytes.resize(bytes.size() - c.cut);
        const JournalContents read = DecodeCaptureJournal(bytes);
        ASSERT_TRUE(read.valid) << c.what;
        EXPECT_EQ(read.recording.zuoList.size(), c.samples) << c.what;
        EXPECT_EQ(read.damagedEntries, c.damaged) << c.what;
        EXPECT_EQ(read.droppedBytes, c.dropped) << c.what;
        // Every good entry at its own index; a damaged one holds the last good values (none: 0).
        Pressure1 good;
        for (std::size_t i = 0; i < c.samples; ++i) {
            const bool bad = std::find(c.flipped.begin(), c.flipped.end(), i) != c.flipped.end();
            good.zuoList.push_back(!bad ? p.zuoList[i] : i == 0 ? WeighingScaleCapture{} : good.zuoList.back());
            good.youList.push_back(!bad ? p.youList[i] : i == 0 ? WeighingScaleCapture{} : good.youList.back());
        }
        EXPECT_TRUE(SameBits(read.recording, good)) << c.what;
        std::vector<SilentSpan> spans;
        for (const SilentSpan& s : read.damagedSpans)
            if (!s.right) spans.push_back(s);
        EXPECT_EQ(spans, c.spans) << c.what;
        EXPECT_EQ(read.damagedSpans.size(), 2 * c.spans.size()) << c.what;
    }
    // Fed in pieces of any size, the stream reads the same.
    std::vector<std::uint8_t> bytes = JournalBytes(p);
    bytes[H + 4 * E + 7] ^= 0x01;
    for (std::size_t piece : {std::size_t{1}, std::size_t{5}, E - 1, E + 3}) {
        JournalDecoder decoder;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            decoder.Feed({bytes.data() + at, std::min(piece, bytes.size() - at)});
        const JournalContents read = decoder.Finish();
        EXPECT_EQ(read.recording.zuoList.size(), 10u) << piece;
        EXPECT_EQ(read.damagedEntries, 1u) << piece;
    }
}

TEST_F(RecoveryFixture, AJournalWithDamageIsRecoveredAroundItAndKeptBesideTheDataFile) {
    const Pressure1 p = SomeSamples(200);
    std::vector<std::uint8_t> bytes = JournalBytes(p);
    for (std::size_t entry : {49u, 120u})
        bytes[CaptureJournalFormat::kHeaderBytes + entry * CaptureJournalFormat::kEntryBytes + 20] ^= 0x40;
    WriteBytes(CaptureJournalPath(kBase), bytes);

    const std::vector<JournalRecovery> done = RecoverCaptureJournals();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].outcome, JournalRecovery::Outcome::Recovered);
    // Every slot kept: the samples' count and time base are the capture's, the damaged ones hold
    // the last good values and are marked beside the data file.
    EXPECT_EQ(done[0].samples, 200u);
    EXPECT_EQ(done[0].damagedEntries, 2u);
    const RecordingRead read = ReadDataFile(Data(kBase + ".txt"));
    ASSERT_EQ(read.zuoList->size(), 200u);
    EXPECT_EQ((*read.zuoList)[49], p.zuoList[48]);
    EXPECT_EQ((*read.zuoList)[50], p.zuoList[50]);
    EXPECT_EQ((*read.youList)[120], p.youList[119]);
    EXPECT_EQ((*read.youList)[199], p.youList[199]);
    EXPECT_EQ(test::ReadFile(SilentSpansPath(kBase)),
              "left 49 50 damaged\nright 49 50 damaged\nleft 120 121 damaged\nright 120 121 damaged\n");
    EXPECT_EQ(LoadSilentSpans(kBase).size(), 4u);
    EXPECT_FALSE(stdfs::exists(CaptureJournalPath(kBase)));
    EXPECT_EQ(done[0].keptJournal, Data(kBase + ".journal.damaged"));
    EXPECT_EQ(stdfs::file_size(Data(kBase + ".journal.damaged")), bytes.size());
    EXPECT_TRUE(log.sink().Contains("2 damaged entries were skipped")) << done[0].message;
    EXPECT_TRUE(log.sink().Contains(kBase + ".journal.damaged")) << done[0].message;
    EXPECT_TRUE(RecoverCaptureJournals().empty());  // the kept journal is not recovered again
}

TEST_F(RecoveryFixture, AJournalLongerThanTheLongestCaptureIsRefusedAndLeftInPlace) {
    // Eleven entries where a capture may have ten: refused before it is read, with its size.
    DataFileLimits limits;
    limits.maxSamplesPerList = 10;
    const std::vector<std::uint8_t> bytes = JournalBytes(SomeSamples(11));
    WriteBytes(CaptureJournalPath("long.mp4"), bytes);
    WriteBytes(CaptureJournalPath("ten.mp4"), JournalBytes(SomeSamples(10)));
    std::vector<JournalRecovery> done = RecoverCaptureJournals(limits);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].outcome, JournalRecovery::Outcome::Failed);
    EXPECT_EQ(done[1].outcome, JournalRecovery::Outcome::Recovered);
    EXPECT_EQ(stdfs::file_size(CaptureJournalPath("long.mp4")), bytes.size());
    EXPECT_FALSE(stdfs::exists(Data("long.mp4.txt")));
    EXPECT_NE(done[0].message.find(std::to_string(bytes.size()) + " bytes"), std::string::npos) << done[0].message;

    // A sparse journal of 8 GiB is refused by its size alone, at once, without reading it.
    const stdfs::path huge = CaptureJournalPath("huge.mp4");
    WriteBytes(huge, JournalBytes(SomeSamples(1)));
    stdfs::resize_file(huge, std::uint64_t{8} << 30);
    done = RecoverCaptureJournals();
    ASSERT_EQ(done.size(), 2u);  // long.mp4 is within the station's own limit
    EXPECT_EQ(done[0].outcome, JournalRecovery::Outcome::Failed) << done[0].message;
    EXPECT_NE(done[0].message.find("8589934592 bytes"), std::string::npos) << done[0].message;
    EXPECT_EQ(stdfs::file_size(huge), std::uint64_t{8} << 30);
}

// An MP4 of top-level boxes: each a type and a payload of that many zero bytes.
std::vector<std::uint8_t> Mp4Boxes(std::initializer_list<std::pair<const char*, std::size_t>> boxes) {
    std::vector<std::uint8_t> out;
    for (auto [type, payload] : boxes) {
        const std::size_t size = payload + 8;
        for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(size >> shift));
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), payload, 0);
    }
    return out;
}

TEST_F(RecoveryFixture, ACaptureWithNeitherSamplesNorFramesIsRemoved) {
    // Killed in its first half second: an empty journal (0 bytes, or its header alone), and a
    // video that never got a frame (its header boxes alone) or none at all. A journal without
    // samples whose video holds a fragment keeps its video and gets its (empty) data file.
    const stdfs::path video = storage.Root() / "video";
    WriteBytes(CaptureJournalPath("empty.mp4"), std::vector<std::uint8_t>{});
    WriteBytes(CaptureJournalPath("header.mp4"), JournalBytes(Pressure1{}));
    WriteBytes(video / "header.mp4", Mp4Boxes({{"ftyp", 20}, {"moov", 745}}));
    WriteBytes(CaptureJournalPath("framed.mp4"), JournalBytes(Pressure1{}));
    WriteBytes(video / "framed.mp4", Mp4Boxes({{"ftyp", 16}, {"moov", 759}, {"moof", 100}, {"mdat", 4000}}));
    const JournalContents empty = DecodeCaptureJournal({});
    EXPECT_TRUE(empty.valid && empty.recording.zuoList.empty() && empty.droppedBytes == 0);

    const std::vector<JournalRecovery> done = RecoverCaptureJournals();
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0].outcome, JournalRecovery::Outcome::RemovedEmpty) << done[0].message;
    EXPECT_EQ(done[1].outcome, JournalRecovery::Outcome::Recovered) << done[1].message;
    EXPECT_EQ(done[2].outcome, JournalRecovery::Outcome::RemovedEmpty) << done[2].message;
    for (const JournalRecovery& r : done) EXPECT_FALSE(stdfs::exists(r.journal)) << r.baseName;
    EXPECT_FALSE(stdfs::exists(Data("empty.mp4.txt")));
    EXPECT_FALSE(stdfs::exists(Data("header.mp4.txt")));
    EXPECT_FALSE(stdfs::exists(video / "header.mp4"));
    EXPECT_TRUE(stdfs::exists(video / "framed.mp4"));
    EXPECT_EQ(test::ReadFile(Data("framed.mp4.txt")), WriteDataFileText(Pressure1{}));
    EXPECT_TRUE(log.sink().Contains("neither samples nor video frames")) << done[0].message;
}

TEST(RecordingVideo, OnlyAVideoThatSurelyHoldsNoFrameIsTakenForEmpty) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool mayHoldFrames;
    };
    std::vector<std::uint8_t> large = Mp4Boxes({{"ftyp", 16}});
    large.insert(large.end(), {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 17, 9});  // 64-bit size
    std::vector<std::uint8_t> cutInHeader = Mp4Boxes({{"ftyp", 20}, {"moov", 745}, {"moof", 160}});
    cutInHeader.resize(783);  // what a kill before the first fragment was written leaves
    std::vector<std::uint8_t> cutInData = Mp4Boxes({{"ftyp", 20}, {"moof", 16}, {"mdat", 4000}});
    cutInData.resize(100);
    const Case cases[] = {
        {"empty", {}, false},
        {"header boxes alone", Mp4Boxes({{"ftyp", 16}, {"moov", 700}, {"free", 0}}), false},
        {"cut in the header of its first fragment", cutInHeader, false},
        {"a fragment without its data", Mp4Boxes({{"ftyp", 16}, {"moov", 10}, {"moof", 30}}), false},
        {"an empty media data box", Mp4Boxes({{"ftyp", 16}, {"mdat", 0}}), false},
        {"media data", Mp4Boxes({{"ftyp", 16}, {"mdat", 1}}), true},
        {"media data of a 64-bit size", large, true},
        {"media data cut off", cutInData, true},
        {"not boxes at all", std::vector<std::uint8_t>(783, 0), true},
        {"another kind of file", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, true},
        {"a type box cut off", {0, 0, 0, 20, 'f', 't'}, true},
    };
    for (const Case& c : cases) {
        const stdfs::path file = dir.path() / "v.mp4";
        WriteBytes(file, c.bytes);
        EXPECT_EQ(VideoMayHoldFrames(file), c.mayHoldFrames) << c.what;
    }
    EXPECT_FALSE(VideoMayHoldFrames(dir.path() / "absent.mp4"));
    stdfs::create_directory(dir.path() / "jpg");
    EXPECT_FALSE(VideoMayHoldFrames(dir.path() / "jpg"));
    WriteBytes(dir.path() / "jpg" / "1.jpg", std::vector<std::uint8_t>{0xFF, 0xD8});
    EXPECT_TRUE(VideoMayHoldFrames(dir.path() / "jpg"));
}

}  // namespace
}  // namespace footstation
