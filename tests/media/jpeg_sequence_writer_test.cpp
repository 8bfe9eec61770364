/*
 * Drives the JPEG sequence writer from capture down to decoded pixels, once through the full
 * recording scene and otherwise by direct calls. Images go in through AddImage, a worker encodes
 * and writes them as numbered files, and Finish hands back the outcome through an AsyncResult that
 * becomes ready while the test runs frames. WriterScene supplies the storage, session, log and
 * frame loop that these steps share. The checks read the files back with TurboJPEG and compare
 * pixels with a freshly generated test pattern, so no reference images are stored.
 */
#include "media/jpeg_sequence_writer.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "core/log.h"
#include "recordings/jpg.h"
#include "recordings/utility.h"
#include "recordings/video_list_panel.h"
#include "support/storage_scope.h"
#include "support/test_support.h"

namespace footstation {
namespace {

namespace stdfs = std::filesystem;

// A decoded picture with tightly packed RGB rows, so a pixel's offset needs no stride: at width
// 640, pixel (20, 20) starts at (20 * 640 + 20) * 3 = 38460. At does no range check. An empty rgb
// marks a failed decode.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Decodes a JPEG file with TurboJPEG; fails the test when it is no JPEG.
Decoded DecodeFile(const stdfs::path& path) {
    const std::string bytes = test::ReadFile(path);
    Decoded d;
    tjhandle decoder = tjInitDecompress();
    int subsampling = 0, colourspace = 0;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(decoder, data, size, &d.width, &d.height, &subsampling, &colourspace) == 0) {
        d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
        // Pitch 0 tells TurboJPEG that rows are packed without padding, which is the layout At
        // relies on. Clearing the buffer on failure gives a bad body the same mark as a bad
        // header, so one check below covers both.
        if (tjDecompress2(decoder, data, size, d.rgb.data(), d.width, 0, d.height, TJPF_RGB, 0) != 0) d.rgb.clear();
    }
    tjDestroy(decoder);
    EXPECT_FALSE(d.rgb.empty()) << path << " is not a JPEG image";
    return d;
}

// The test pattern's colour at a pixel, within JPEG's loss.
void ExpectPattern(const Decoded& d, int index, int x, int y) {
    const CameraImage expected = TestPatternSceneCamera::Pattern(d.width, d.height, index);
    // The expected image is addressed through its own stride, while the decoded one is packed; the
    // two offsets may differ for the same pixel.
    const std::uint8_t* e = expected.pixels.get() + y * expected.stride + x * 3;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(d.At(x, y)[c], e[c], 6) << "channel " << c << " at " << x << "," << y;
}

std::vector<std::string> FileNames(const stdfs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to be comparable. The order is
    // textual: 10.jpg comes before 2.jpg.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs frames until the result is there (the worker posts it).
template <class T>
bool RunUntil(TestFrameDriver& driver, const AsyncResult<T>& result) {
    // Each poll runs one frame, since a posted result is delivered only when the loop turns.
    // Callers assert the returned flag before they read Value().
    return test::WaitFor([&] {
        driver.RunFrames(1);
        return result.Ready();
    });
}

struct WriterScene {
    test::StorageScope storage;
    RecordingSession session;
    ScopedLogCapture log;
    TestFrameDriver driver;
    // The session borrows the clock by pointer; storage is declared before session, so it is
    // destroyed after it.
    WriterScene() { session.clock = &storage.clock; }
    // The fixed name follows from the test clock's time, which lets a test create or remove the
    // folder without asking the writer.
    stdfs::path Folder() const { return storage.Root() / "video" / "recording_2024_03_07_10_11_12_123"; }
};

TEST(JpegSequence, ACaptureOfEightyTwoFramesWritesTwoDecodableImagesListedAsOneRecording) {
    WriterScene s;
    TestPatternSceneCamera camera;
    JpegMediaRecorder media;
    HeadlessUrlOpener opener;
    VideoListPanel list;
    JPG jpg;
    jpg.cam = &camera;
    jpg.mediaRecorder = &media;
    jpg.urlOpener = &opener;
    jpg.videoListPanel = &list;
    jpg.session = &s.session;
    s.driver.loop.Add(list);
    s.driver.loop.Add(jpg);
    s.driver.RunFrames(1);

    jpg.StartRecording();
    EXPECT_TRUE(stdfs::is_directory(s.Folder()));  // made at the start
    s.driver.RunFrames(82, 1.0 / 60.0);
    jpg.StopRecording();
    // The opened folder serves as the sign that the recording is finished; files and log are
    // checked only after it.
    ASSERT_TRUE(test::WaitFor([&] {
        s.driver.RunFrames(1);
        return !opener.opened.empty();
    }));

    const std::string path = s.Folder().generic_string();
    EXPECT_EQ(opener.opened, std::vector<std::string>{path});
    EXPECT_TRUE(s.log.sink().Contains("Saved animated jpg image to: " + path));
    EXPECT_EQ(FileNames(s.Folder()), (std::vector<std::string>{"1.jpg", "2.jpg"}));
    EXPECT_EQ(list.fullNameList, std::vector<std::string>{"recording_2024_03_07_10_11_12_123"});
    for (int i = 0; i < 2; ++i) {
        // File numbers start at 1 but pattern indices at 0, so 1.jpg must show pattern 0 and 2.jpg
        // pattern 1.
        const Decoded d = DecodeFile(s.Folder() / (std::to_string(i + 1) + ".jpg"));
        EXPECT_EQ(d.width, 640);
        EXPECT_EQ(d.height, 480);
        for (const auto& [x, y] : {std::pair{20, 20}, std::pair{320, 240}, std::pair{600, 400}}) ExpectPattern(d, i, x, y);
    }
    // The list and recorder are destroyed before the scene, which was declared first, so they
    // leave its loop while they still exist.
    s.driver.loop.RemoveAll();
}

TEST(JpegSequence, EveryPixelLayoutEncodesTheSameColours) {
    const CameraImage rgb = TestPatternSceneCamera::Pattern(64, 48, 2);
    for (const PixelFormat format : {PixelFormat::Rgb, PixelFormat::Rgba, PixelFormat::Bgra}) {
        // The same picture in this layout, with a row padding as hosts have.
        const int bpp = BytesPerPixel(format);
        // Each row carries 16 extra bytes: 64 * 3 + 16 = 208 for RGB, 64 * 4 + 16 = 272 for the
        // four-byte layouts. The 0x7F fill stays in the padding and in the fourth byte of a pixel,
        // so neither may affect the encoded colours.
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(48) * (64 * bpp + 16), 0x7F);
        const std::ptrdiff_t stride = 64 * bpp + 16;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const std::uint8_t* from = rgb.pixels.get() + y * rgb.stride + x * 3;
                std::uint8_t* to = bytes->data() + y * stride + x * bpp;
                const bool bgr = format == PixelFormat::Bgra;
                to[0] = from[bgr ? 2 : 0];
                to[1] = from[1];
                to[2] = from[bgr ? 0 : 2];
            }
        // The aliasing shared_ptr points at the pixels but owns the whole vector, keeping it alive
        // as long as the image is held.
        CameraImage image{64, 48, stride, format, std::shared_ptr<const std::uint8_t>(bytes, bytes->data())};
        std::string error;
        const std::vector<unsigned char> jpeg = EncodeJpeg(image, 90, &error);
        ASSERT_FALSE(jpeg.empty()) << error;
        test::TempDir dir;
        const stdfs::path file = dir.path() / "1.jpg";
        {
            std::FILE* f = std::fopen(file.string().c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(jpeg.data(), 1, jpeg.size(), f);
            // Closing flushes the buffered bytes, which must happen before DecodeFile opens the
            // same path.
            std::fclose(f);
        }
        const Decoded d = DecodeFile(file);
        ASSERT_EQ(d.width, 64);
        ExpectPattern(d, 2, 10, 10);
        // A point far down exposes a stride mistake: ignoring the padding would be 40 * 16 = 640
        // bytes off by row 40.
        ExpectPattern(d, 2, 50, 40);
    }
}

TEST(JpegSequence, AFailedWriteStopsTheRecordingAndIsWhatTheFinishReports) {
    WriterScene s;
    JpegSequenceWriter writer(s.driver.loop, Utility::GetPath(s.session, ""), 64, 48);
    ASSERT_TRUE(writer.AddImage(TestPatternSceneCamera::Pattern(64, 48, 0), 0));
    // The first image must be on disk before the folder is removed, so that the failure falls on
    // the second.
    ASSERT_TRUE(test::WaitFor([&] { return writer.ImagesWritten() == 1; }));
    // A refused image uses up no number: the next one accepted is still 2.jpg, as the error
    // message below confirms.
    EXPECT_FALSE(writer.AddImage(TestPatternSceneCamera::Pattern(32, 48, 1), 1)) << "an image of another size";

    stdfs::remove_all(s.Folder());  // the medium went away under the recording
    // Acceptance only means the image was queued. The write fails later on the worker, and the
    // error surfaces through Finish.
    ASSERT_TRUE(writer.AddImage(TestPatternSceneCamera::Pattern(64, 48, 1), 2));
    const AsyncResult<WriterOutcome> result = writer.Finish();
    ASSERT_TRUE(RunUntil(s.driver, result));
    EXPECT_EQ(result.Value().error, MediaError::WriteFailed);
    EXPECT_NE(result.Value().message.find("2.jpg"), std::string::npos);
    EXPECT_EQ(result.Value().imagesWritten, 1);
    EXPECT_TRUE(s.log.sink().Contains("cannot write"));

    // Finished: a second finish is an error of its own, and nothing more is taken.
    EXPECT_FALSE(writer.AddImage(TestPatternSceneCamera::Pattern(64, 48, 2), 3));
    const AsyncResult<WriterOutcome> again = writer.Finish();
    ASSERT_TRUE(RunUntil(s.driver, again));
    EXPECT_EQ(again.Value().error, MediaError::AlreadyFinished);
}

TEST(JpegSequence, AFolderThatCannotBeMadeIsReportedAtTheFinish) {
    {
        WriterScene s;  // a recording of the same name exists
        // Made before the writer exists, under the name the session will derive from the same
        // clock time.
        stdfs::create_directories(s.Folder());
        JpegSequenceWriter writer(s.driver.loop, Utility::GetPath(s.session, ""), 64, 48);
        EXPECT_EQ(writer.CreationError(), MediaError::FolderExists);
        EXPECT_FALSE(writer.AddImage(TestPatternSceneCamera::Pattern(64, 48, 0), 0));
        const AsyncResult<WriterOutcome> result = writer.Finish();
        ASSERT_TRUE(RunUntil(s.driver, result));
        EXPECT_EQ(result.Value().error, MediaError::FolderExists);
        // The folder that was already there is left as it was, with nothing written into it.
        EXPECT_TRUE(stdfs::is_empty(s.Folder()));
    }
    {
        WriterScene s;  // the data root is a file, not a folder
        const stdfs::path file = s.storage.dir.path() / "not-a-folder";
        std::FILE* f = std::fopen(file.string().c_str(), "wb");
        std::fclose(f);
        // Redirects the data root for the rest of this block; it is destroyed before the scene,
        // being declared after it.
        ScopedDataRoot root(file);
        JpegSequenceWriter writer(s.driver.loop, Utility::GetPath(s.session, ""), 64, 48);
        EXPECT_EQ(writer.CreationError(), MediaError::FolderNotCreated);
        EXPECT_EQ(s.session.baseName, "recording_2024_03_07_10_11_12_123");  // named all the same
    }
}

TEST(JpegSequence, AFullQueueDropsImagesWithoutGapsInTheNumbers) {
    WriterScene s;
    JpegSequenceWriter writer(s.driver.loop, Utility::GetPath(s.session, ""), 640, 480, {90, 1});
    // Made beforehand, so that the 40 hand-offs come far faster than the worker encodes.
    std::vector<CameraImage> images;
    for (int i = 0; i < 40; ++i) images.push_back(TestPatternSceneCamera::Pattern(640, 480, i));
    int taken = 0;
    for (int i = 0; i < 40; ++i) taken += writer.AddImage(images[static_cast<std::size_t>(i)], i) ? 1 : 0;
    const AsyncResult<WriterOutcome> result = writer.Finish();
    ASSERT_TRUE(RunUntil(s.driver, result));
    const WriterOutcome& o = result.Value();
    ASSERT_TRUE(o.ok()) << o.message;
    EXPECT_EQ(o.imagesWritten, taken);
    // Each of the 40 images is either written or dropped: with 3 taken, 37 are dropped and the
    // files run from 1.jpg to 3.jpg.
    EXPECT_EQ(o.imagesDropped, 40 - taken);
    EXPECT_GT(o.imagesDropped, 0);
    std::vector<std::string> expected;
    for (int i = 1; i <= taken; ++i) expected.push_back(std::to_string(i) + ".jpg");
    // Sorted as text to match FileNames, which matters from ten files on.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(s.Folder()), expected);
}

}  // namespace
}  // namespace footstation
