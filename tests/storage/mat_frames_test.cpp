// The mats' frames of a recording: written by the writer's worker into a journal renamed into
// place, read back; a damaged frame skipped and counted without shifting the others; a journal
// that a kill left recovered (its torn last frame cut off) unless its writer still holds it; and
// what is not a mat file refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "storage/mat_frames.h"
#include "support/storage_scope.h"

namespace footstation {
namespace {

namespace stdfs = std::filesystem;

MatFrame Frame(int mat, std::int64_t timeUs, std::uint8_t fill) {
    MatFrame f;
    f.mat = mat;
    f.timeUs = timeUs;
    f.cells.fill(fill);
    f.cells[5] = static_cast<std::uint8_t>(timeUs / 1000);  // tells the frames apart
    return f;
}

void ExpectSame(const MatFrame& a, const MatFrame& b) {
    EXPECT_EQ(a.mat, b.mat);
    EXPECT_EQ(a.timeUs, b.timeUs);
    EXPECT_EQ(a.cells, b.cells);
}

TEST(MatFrames, AreWrittenThroughAJournalAndReadBackWithTheirMatsAndTimes) {
    test::StorageScope storage;
    MatFramesWriter writer;
    writer.Begin("recording_a.mp4");
    const MatFrame frames[] = {Frame(0, -12000, 3), Frame(1, 5000, 200), Frame(0, 33000, 0), Frame(1, 3'600'000'000'000, 255)};
    for (const MatFrame& f : frames) writer.Append(f);
    ASSERT_TRUE(writer.Wait()) << writer.LastError();
    EXPECT_TRUE(stdfs::exists(MatFramesJournalPath("recording_a.mp4")));  // while it runs
    writer.Finish();
    ASSERT_TRUE(writer.Wait()) << writer.LastError();
    EXPECT_FALSE(stdfs::exists(MatFramesJournalPath("recording_a.mp4")));
    const MatFramesContents read = ReadMatFrames(MatFramesPath("recording_a.mp4"));
    ASSERT_TRUE(read.valid) << read.error;
    ASSERT_EQ(read.frames.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) ExpectSame(read.frames[i], frames[i]);
    EXPECT_EQ(stdfs::file_size(MatFramesPath("recording_a.mp4")), MatFramesFormat::kHeaderBytes + 4 * MatFramesFormat::kFrameBytes);
    // An existing file is never replaced: the frames stay in the journal, and the writer says so.
    writer.Begin("recording_a.mp4");
    writer.Append(frames[0]);
    writer.Finish();
    EXPECT_FALSE(writer.Wait());
    EXPECT_EQ(ReadMatFrames(MatFramesPath("recording_a.mp4")).frames.size(), 4u);
}

TEST(MatFrames, ADamagedFrameIsSkippedAndCountedAndTheOthersKeepTheirTimes) {
    test::StorageScope storage;
    const stdfs::path path = storage.Root() / "frames.mat";
    {
        std::ofstream out(path, std::ios::binary);
        const auto header = EncodeMatHeader();
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        for (int i = 0; i < 10; ++i) {
            auto bytes = EncodeMatFrame(Frame(i % 2, i * 33'000, 7));
            if (i == 4 || i == 5) bytes[600] ^= 0x10;  // one bit flipped in two frames
            out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        out.write("torn", 4);  // a frame cut off
    }
    const MatFramesContents read = ReadMatFrames(path);
    ASSERT_TRUE(read.valid);
    EXPECT_EQ(read.damagedFrames, 2u);
    EXPECT_EQ(read.droppedBytes, 4u);
    ASSERT_EQ(read.frames.size(), 8u);
    const std::int64_t want[] = {0, 33'000, 66'000, 99'000, 198'000, 231'000, 264'000, 297'000};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(read.frames[i].timeUs, want[i]);
}

TEST(MatFrames, AJournalAKillLeftIsRecoveredAndOneStillBeingWrittenIsLeftAlone) {
    test::StorageScope storage;
    {
        // What a kill leaves: the journal, its last frame half written.
        std::ofstream out(MatFramesJournalPath("recording_k.mp4"), std::ios::binary);
        const auto header = EncodeMatHeader();
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        for (int i = 0; i < 3; ++i) {
            const auto bytes = EncodeMatFrame(Frame(0, i * 33'000, 9));
            out.write(reinterpret_cast<const char*>(bytes.data()), i == 2 ? 500 : static_cast<std::streamsize>(bytes.size()));
        }
    }
    MatFramesWriter running;
    running.Begin("recording_r.mp4");
    running.Append(Frame(1, 0, 1));
    ASSERT_TRUE(running.Wait());
    const auto lines = RecoverMatJournals();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("recovered: 2 frames"), std::string::npos) << lines[0];
    const MatFramesContents read = ReadMatFrames(MatFramesPath("recording_k.mp4"));
    ASSERT_TRUE(read.valid);
    EXPECT_EQ(read.frames.size(), 2u);
    EXPECT_EQ(read.droppedBytes, 0u);
    EXPECT_FALSE(stdfs::exists(MatFramesJournalPath("recording_k.mp4")));
#ifndef _WIN32
    EXPECT_TRUE(stdfs::exists(MatFramesJournalPath("recording_r.mp4")));  // its writer holds it
#endif
    running.Finish();
    ASSERT_TRUE(running.Wait());
    EXPECT_EQ(ReadMatFrames(MatFramesPath("recording_r.mp4")).frames.size(), 1u);
}

TEST(MatFrames, WhatIsNoMatFileIsRefused) {
    test::StorageScope storage;
    const stdfs::path folder = storage.Root() / "folder.mat";
    stdfs::create_directories(folder);
    const stdfs::path text = storage.Root() / "text.mat";
    std::ofstream(text) << "not the frames of a mat";
    struct Case {
        stdfs::path path;
        const char* why;
    } cases[] = {{folder, "not a regular file"}, {text, "not a mat file"}, {storage.Root() / "none.mat", "no such file"}};
#ifndef _WIN32
    const stdfs::path fifo = storage.Root() / "fifo.mat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const stdfs::path zero = storage.Root() / "zero.mat";
    stdfs::create_symlink("/dev/zero", zero);
    for (const stdfs::path& p : {fifo, zero}) {
        const MatFramesContents read = ReadMatFrames(p);  // returns at once: never read
        EXPECT_FALSE(read.valid) << p;
        EXPECT_EQ(read.error, "not a regular file") << p;
    }
#endif
    for (const Case& c : cases) {
        const MatFramesContents read = ReadMatFrames(c.path);
        EXPECT_FALSE(read.valid) << c.path;
        EXPECT_EQ(read.error, c.why) << c.path;
    }
}

}  // namespace
}  // namespace footstation
