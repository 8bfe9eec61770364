// The animated-JPG capture's cost on the frame loop, at 640 × 480: a frame that captures (the
// camera's image handed to the writer's queue) and a frame that only counts; with the cost of one
// frame of an empty loop beside them, and the writer thread's encode of one image for scale.
//
//   build/bench/jpg_bench
//
// The camera here hands over an image that is already rendered, as the host's grab does (the Qt
// camera's image arrives rendered and is shared, not copied), so what is measured is the station's
// own work on the frame loop.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <limits>

#include "core/frame_loop.h"
#include "core/log.h"
#include "media/jpeg_sequence_writer.h"
#include "platform/scene_camera.h"
#include "recordings/jpg.h"
#include "storage/storage_layout.h"

namespace {

// A camera whose image is ready: what a host's renderer hands back.
class RenderedCamera final : public footstation::SceneCamera {
public:
    void RequestImage(int width, int height, ImageSink sink) override {
        if (image_.width != width || image_.height != height) image_ = footstation::TestPatternSceneCamera::Pattern(width, height, 1);
        sink(image_);
    }

private:
    footstation::CameraImage image_;
};

struct Capture {
    Capture() : root(std::filesystem::temp_directory_path() / "jpg_bench"), scopedRoot(root) {
        footstation::Log::ClearSinks();
        jpg.cam = &camera;
        jpg.mediaRecorder = &media;
        jpg.urlOpener = &opener;
        driver.loop.Add(jpg);
        driver.RunFrames(1);
        jpg.StartRecording();
    }
    ~Capture() {
        jpg.StopRecording();
        while (jpg.Finishing() > 0) driver.RunFrames(1);
        driver.loop.RemoveAll();
        std::filesystem::remove_all(root);
    }
    footstation::JpegSequenceWriter& Writer() { return *static_cast<footstation::JpegSequenceWriter*>(jpg.recorder.get()); }

    std::filesystem::path root;
    footstation::ScopedDataRoot scopedRoot;
    footstation::TestFrameDriver driver;
    RenderedCamera camera;
    footstation::JpegMediaRecorder media;
    footstation::HeadlessUrlOpener opener;
    footstation::JPG jpg;
};

void BM_FrameThatCaptures(benchmark::State& state) {
    Capture c;
    c.jpg.cameraInput->frameSkip = 0;  // every frame is recorded
    for (auto _ : state) {
        c.driver.clock.Advance(1.0 / 60.0);
        c.driver.loop.Tick();
        // The writer keeps up at 1.5 images a second; here it gets the time it needs, unmeasured.
        state.PauseTiming();
        while (c.Writer().ImagesWritten() + c.Writer().ImagesDropped() < c.jpg.cameraInput->ImagesRequested()) {
        }
        state.ResumeTiming();
    }
    state.counters["dropped"] = static_cast<double>(c.Writer().ImagesDropped());
}
// A fixed count: each iteration also waits, unmeasured, for the image to be written.
BENCHMARK(BM_FrameThatCaptures)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_FrameThatDoesNotCapture(benchmark::State& state) {
    Capture c;
    c.driver.RunFrames(1, 1.0 / 60.0);  // the first frame is recorded; none after it
    c.jpg.cameraInput->frameSkip = std::numeric_limits<int>::max();
    for (auto _ : state) {
        c.driver.clock.Advance(1.0 / 60.0);
        c.driver.loop.Tick();
    }
}
BENCHMARK(BM_FrameThatDoesNotCapture)->Unit(benchmark::kNanosecond);

void BM_FrameWithoutCapture(benchmark::State& state) {
    footstation::TestFrameDriver driver;
    footstation::JPG jpg;
    driver.loop.Add(jpg);
    for (auto _ : state) {
        driver.clock.Advance(1.0 / 60.0);
        driver.loop.Tick();
    }
    driver.loop.RemoveAll();
}
BENCHMARK(BM_FrameWithoutCapture)->Unit(benchmark::kNanosecond);

// The writer thread's work for one image: far below the 660 ms between two recorded frames.
void BM_EncodeOneImage(benchmark::State& state) {
    const footstation::CameraImage image = footstation::TestPatternSceneCamera::Pattern(640, 480, 1);
    for (auto _ : state) benchmark::DoNotOptimize(footstation::EncodeJpeg(image, 90));
}
BENCHMARK(BM_EncodeOneImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
