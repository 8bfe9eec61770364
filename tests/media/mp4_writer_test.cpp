// The MP4 writer: real files written on the encoder thread and read back with libavformat.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/frame_loop.h"
#include "media/mp4_reader.h"
#include "media/mp4_writer.h"
#include "recordings/utility.h"
#include "sim/test_pattern_camera.h"
#include "sim/time_code.h"
#include "support/storage_scope.h"
#include "support/test_support.h"

namespace footstation {
namespace {

namespace stdfs = std::filesystem;

VideoWriterSettings Settings(int width, int height) {
    VideoWriterSettings s;
    s.width = width;
    s.height = height;
    return s;
}

std::shared_ptr<VideoImage> Pattern(int width, int height, std::uint64_t n, std::uint32_t code) {
    auto image = VideoImage::Make(width, height, PixelFormat::Bgra);
    image->sequence = n;
    PaintTestPattern(*image, n, code);
    return image;
}

constexpr std::int64_t kFrameNs = 33333333;

// Commits `frames` test-pattern frames 1/30 s apart (from `startNs`), each with its index as time
// code, waiting for the encoder whenever the queue fills (a test runs faster than a camera).
// A writer that has failed drops them (and the caller says so with `mayFail`).
void Feed(Mp4Writer& writer, int width, int height, int frames, std::int64_t startNs = 5'000'000'000,
          bool mayFail = false) {
    for (int i = 0; i < frames; ++i) {
        // A writer that has failed encodes no more: its queue does not drain.
        ASSERT_TRUE(test::WaitFor([&] { return writer.FramesCommitted() - writer.FramesEncoded() < 20 || (mayFail && writer.Error()); }));
        const bool taken = writer.CommitFrame(
            Pattern(width, height, static_cast<std::uint64_t>(i) + 1, static_cast<std::uint32_t>(i * 7)),
            startNs + i * kFrameNs);
        ASSERT_TRUE(taken || mayFail) << "frame " << i;
    }
}

VideoFinish Finish(Mp4Writer& writer) {
    TestFrameDriver driver;
    const AsyncResult<VideoFinish> done = writer.FinishWriting(driver.loop);
    EXPECT_TRUE(test::WaitFor([&] {
        driver.RunFrames(1);
        return done.Ready();
    }));
    return done.Ready() ? done.Value() : VideoFinish{};
}

TEST(Mp4Writer, WritesFragmentedH264ThatReadsBackFrameForFrame) {
    test::StorageScope storage;
    RecordingSession session;
    session.clock = &storage.clock;
    struct Case {
        int width, height;      // asked for
        int outWidth, outHeight;  // written: made even
    };
    for (const Case c : {Case{320, 180, 320, 180}, Case{901, 461, 900, 460}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        storage.clock.AdvanceMs(1000);
        Mp4Writer writer(Settings(c.width, c.height), Utility::GetPath(session, ".mp4"));
        ASSERT_FALSE(writer.Error()) << writer.Error()->message;
        // Named like every recording, in the video folder.
        EXPECT_EQ(writer.Path(), (storage.Root() / "video" / session.baseName).generic_string());
        EXPECT_EQ(stdfs::path(writer.Path()).extension(), ".mp4");
        const int frames = 100;  // 3.3 s: key frames at 0 and 90
        Feed(writer, c.width, c.height, frames);
        const VideoFinish finish = Finish(writer);
        ASSERT_TRUE(finish.ok()) << finish.error->message;
        EXPECT_EQ(finish.path, writer.Path());
        EXPECT_EQ(writer.FramesDropped(), 0u);

        std::string error;
        const auto info = ReadVideoFileInfo(finish.path, error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ(info->codec, "h264");
        EXPECT_EQ(info->pixelFormat, "yuv420p");
        EXPECT_EQ(info->width, c.outWidth);
        EXPECT_EQ(info->height, c.outHeight);
        EXPECT_EQ(info->frames, frames);
        EXPECT_EQ(info->keyFrames, 2);
        // The time line starts at the first frame and follows the stamps.
        ASSERT_EQ(info->frameTimes.size(), static_cast<std::size_t>(frames));
        EXPECT_EQ(info->frameTimes.front(), 0.0);
        for (int i = 1; i < frames; ++i) {
            EXPECT_GT(info->frameTimes[i], info->frameTimes[i - 1]) << i;
            EXPECT_NEAR(info->frameTimes[i], i / 30.0, 1e-4) << i;
        }
        EXPECT_NEAR(info->durationSeconds, frames / 30.0, 1e-3);
        // An empty index up front, then fragments of at most a second.
        EXPECT_TRUE(info->indexFirst);
        EXPECT_GE(info->fragments, 4);

        int decoded = 0;
        ASSERT_TRUE(DecodeVideoFile(finish.path, [&](const DecodedFrame& f) {
            EXPECT_EQ(TimeCode::Read(f.luma, f.lumaStride, f.width, f.height), static_cast<std::uint32_t>(decoded * 7))
                << "frame " << decoded;
            ++decoded;
        }, error)) << error;
        EXPECT_EQ(decoded, frames);
    }
}

TEST(Mp4Writer, TimeCodeReadsBackEveryBitAtOddWidths) {
    for (int width : {24, 37, 900, 1279}) {
        auto image = VideoImage::Make(width, 20, PixelFormat::Bgra);
        for (std::uint32_t value : {0u, 1u, 0x800000u, 0xA5A5A5u, TimeCode::kMax}) {
            PaintTestPattern(*image, 3, value);
            std::vector<std::uint8_t> luma(static_cast<std::size_t>(width) * 20);
            for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = image->pixels[i * 4 + 1];  // green ≈ luma
            EXPECT_EQ(TimeCode::Read(luma.data(), width, width, 20), value) << width;
        }
    }
}

TEST(Mp4Writer, ReportsTypedErrors) {
    test::TempDir dir;
    struct Case {
        const char* what;
        VideoWriterSettings settings;
        std::string path;
        VideoErrorKind kind;
        bool atOnce;  // known when the writer is made; else found by its thread, at any time from then
    };
    const Case cases[] = {
        {"no width", Settings(0, 460), (dir.path() / "a.mp4").string(), VideoErrorKind::BadSize, true},
        {"one row", Settings(900, 1), (dir.path() / "b.mp4").string(), VideoErrorKind::BadSize, true},
        {"too wide", Settings(20000, 460), (dir.path() / "c.mp4").string(), VideoErrorKind::BadSize, true},
        {"folder missing", Settings(320, 180), (dir.path() / "gone" / "d.mp4").string(), VideoErrorKind::FolderMissing, true},
        {"disk full", Settings(320, 180), "/dev/full", VideoErrorKind::DiskFull, false},
        // sysfs refuses new files even to root: a medium the process may not write on.
        {"not writable", Settings(320, 180), "/sys/footstation.mp4", VideoErrorKind::NotWritable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mp4Writer writer(c.settings, c.path);
        if (c.atOnce) {
            EXPECT_TRUE(writer.Error().has_value());
        }
        Feed(writer, 320, 180, c.atOnce ? 0 : 40, 0, true);
        const VideoFinish finish = Finish(writer);
        ASSERT_FALSE(finish.ok());
        EXPECT_EQ(finish.error->kind, c.kind) << finish.error->message;
        EXPECT_FALSE(finish.error->message.empty());
        // A failed writer takes no more frames.
        EXPECT_FALSE(writer.CommitFrame(Pattern(320, 180, 1, 0), 0));
    }
}

TEST(Mp4Writer, AFolderRemovedWhileRecordingFailsTheFinish) {
    test::TempDir dir;
    stdfs::create_directories(dir.path() / "video");
    Mp4Writer writer(Settings(320, 180), (dir.path() / "video" / "r.mp4").string());
    Feed(writer, 320, 180, 30);
    stdfs::remove_all(dir.path() / "video");
    Feed(writer, 320, 180, 30, 6'000'000'000);
    const VideoFinish finish = Finish(writer);
    ASSERT_FALSE(finish.ok());
    EXPECT_EQ(finish.error->kind, VideoErrorKind::FolderMissing) << finish.error->message;
}

TEST(Mp4Writer, AFullQueueDropsFramesInsteadOfWaiting) {
    test::TempDir dir;
    Mp4Writer writer(Settings(900, 460), (dir.path() / "q.mp4").string());
    const auto image = Pattern(900, 460, 1, 0);
    // Far faster than any encoder: the queue fills and the rest are dropped, none waited for.
    for (int i = 0; i < 300; ++i) writer.CommitFrame(image, i * kFrameNs);
    EXPECT_GT(writer.FramesDropped(), 0u);
    EXPECT_EQ(writer.FramesCommitted() + writer.FramesDropped(), 300u);
    const VideoFinish finish = Finish(writer);
    ASSERT_TRUE(finish.ok()) << finish.error->message;
    std::string error;
    const auto info = ReadVideoFileInfo(finish.path, error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->frames, static_cast<std::int64_t>(writer.FramesCommitted()));
    // Stamps that do not rise still make a rising time line.
    Mp4Writer same(Settings(320, 180), (dir.path() / "same.mp4").string());
    for (int i = 0; i < 5; ++i) same.CommitFrame(Pattern(320, 180, 1, 0), 1000);
    ASSERT_TRUE(Finish(same).ok());
    const auto sameInfo = ReadVideoFileInfo((dir.path() / "same.mp4").string(), error);
    ASSERT_TRUE(sameInfo) << error;
    for (std::size_t i = 1; i < sameInfo->frameTimes.size(); ++i) EXPECT_GT(sameInfo->frameTimes[i], sameInfo->frameTimes[i - 1]);
}

TEST(Mp4Writer, NeverOverwritesAFileOfTheSameName) {
    test::TempDir dir;
    const std::string path = (dir.path() / "taken.mp4").string();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("keep me", f);
        std::fclose(f);
    }
    Mp4Writer writer(Settings(320, 180), path);
    Feed(writer, 320, 180, 3, 0, true);
    EXPECT_FALSE(Finish(writer).ok());
    EXPECT_EQ(test::ReadFile(path), "keep me");
}

// A camera whose clock steps back (its stamps mapped onto the station's clock jump back a second
// for a while): the frames keep their order on the video's time line, a frame apart, and the
// encoder keeps pace (a frame stamped a tick after the one before would have it work for minutes).
TEST(Mp4Writer, StampsThatStepBackKeepTheFramesAFrameApart) {
    test::StorageScope storage;
    RecordingSession session;
    session.clock = &storage.clock;
    storage.clock.AdvanceMs(1000);
    Mp4Writer writer(Settings(320, 180), Utility::GetPath(session, ".mp4"));
    ASSERT_FALSE(writer.Error()) << writer.Error()->message;
    constexpr int kFrames = 90;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(test::WaitFor([&] { return writer.FramesCommitted() - writer.FramesEncoded() < 20; })) << "frame " << i;
        // Frames 30 .. 59 stamped a second early.
        const std::int64_t at = 5'000'000'000 + i * kFrameNs - (i >= 30 && i < 60 ? 1'000'000'000 : 0);
        ASSERT_TRUE(writer.CommitFrame(Pattern(320, 180, static_cast<std::uint64_t>(i) + 1, static_cast<std::uint32_t>(i)), at));
    }
    const VideoFinish finish = Finish(writer);
    ASSERT_TRUE(finish.ok()) << (finish.error ? finish.error->message : std::string("no finish"));
    std::string error;
    const auto info = ReadVideoFileInfo(finish.path, error);
    ASSERT_TRUE(info) << error;
    ASSERT_EQ(info->frameTimes.size(), static_cast<std::size_t>(kFrames));
    for (int i = 1; i < kFrames; ++i) EXPECT_GE(info->frameTimes[i] - info->frameTimes[i - 1], 1.0 / 30.0 - 1e-3) << i;
}

}  // namespace
}  // namespace footstation

