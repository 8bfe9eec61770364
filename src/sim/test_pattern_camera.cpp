#include "sim/test_pattern_camera.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "sim/time_code.h"

namespace footstation {

void PaintTestPattern(VideoImage& image, std::uint64_t frameNumber, std::uint32_t timeCode) {
    const int w = image.width, h = image.height;
    const int f = static_cast<int>(frameNumber % 100000);
    // A disc that moves back and forth, like a person swaying in front of the camera.
    const int period = 180;
    const int phase = f % period;
    const int cx = w / 6 + (phase < period / 2 ? phase : period - phase) * (2 * w / 3) / (period / 2);
    const int cy = h / 2 + (h / 6) * ((f / 45) % 2 == 0 ? 1 : -1) * (f % 45) / 45;
    const int radius = std::max(4, h / 5);
    // Sensor grain: a cheap pseudo-random sequence, different in every frame; each 32-bit draw
    // gives the grain (-8 .. 7) of eight pixels. The rows are painted in plain passes the compiler
    // can vectorise: the colour bands with their grain, then the disc over them.
    std::uint32_t noise = 0x9E3779B9u ^ static_cast<std::uint32_t>(frameNumber * 2654435761u);
    std::vector<int> grain(static_cast<std::size_t>(w) + 8), third(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) third[static_cast<std::size_t>(x)] = x / 3;
    const auto channel = [](int value, int g) { return static_cast<std::uint8_t>(std::clamp(value + g, 0, 255)); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; x += 8) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            for (int k = 0; k < 8; ++k) grain[static_cast<std::size_t>(x + k)] = static_cast<int>((noise >> (4 * k)) & 15u) - 8;
        }
        std::uint8_t* row = image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.stride;
        // Diagonal colour bands drifting to the right.
        const int gRow = y * 2 + f, rRow = 3 * f;
        for (int x = 0; x < w; ++x) {
            const int g = grain[static_cast<std::size_t>(x)];
            const auto b8 = static_cast<std::uint32_t>(std::clamp(((x + 2 * f) & 255) + g, 0, 255));
            const auto g8 = static_cast<std::uint32_t>(std::clamp(((gRow + third[static_cast<std::size_t>(x)]) & 255) + g, 0, 255));
            const auto r8 = static_cast<std::uint32_t>(std::clamp(((((x + y) >> 1) + rRow) & 255) + g, 0, 255));
            const std::uint32_t bgra = b8 | (g8 << 8) | (r8 << 16) | 0xFF000000u;  // bytes B, G, R, A in memory
            std::memcpy(row + 4 * x, &bgra, 4);
        }
        // The disc's span on this row.
        const int dy = y - cy;
        if (dy * dy >= radius * radius) continue;
        int half = 0;
        while ((half + 1) * (half + 1) + dy * dy < radius * radius) ++half;
        const int x0 = std::clamp(cx - half, 0, w), x1 = std::clamp(cx + half + 1, 0, w);
        for (int x = x0; x < x1; ++x) {
            std::uint8_t* p = row + 4 * x;
            const int g = grain[static_cast<std::size_t>(x)];
            p[0] = channel(40 + (x & 31), g);
            p[1] = channel(90, g);
            p[2] = channel(200 - (y & 63), g);
        }
    }
    TimeCode::Write(image.pixels.data(), image.stride, w, h, timeCode);
}

TestPatternTexture::TestPatternTexture(int width, int height, int framesPerSecond, bool ownThread,
                                       const RecordingSession* session, const Clock* clock)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      framesPerSecond_(std::max(1, framesPerSecond)),
      ownThread_(ownThread),
      session_(session),
      clock_(clock ? *clock : MachineClock()) {}

TestPatternTexture::~TestPatternTexture() {
    if (thread_.joinable()) {
        thread_.request_stop();
        wake_.notify_all();
        thread_.join();
    }
}

void TestPatternTexture::Play() {
    playing_ = true;
    if (ownThread_ && !thread_.joinable()) thread_ = std::jthread([this](std::stop_token st) { Run(st); });
}

void TestPatternTexture::Stop() { playing_ = false; }

void TestPatternTexture::MakeFrame() {
    std::lock_guard lock(makeMutex_);
    // The sample count at the moment the frame is made: the capture stores it on the frame loop.
    const std::uint32_t samples = session_ ? session_->samplesTaken.load(std::memory_order_relaxed) : 0;
    auto image = VideoImage::Make(width_, height_, PixelFormat::Bgra);
    image->filmedNs = clock_.NowNs();
    const std::uint64_t n = made_.load() + 1;
    image->sequence = n;
    PaintTestPattern(*image, n, samples);
    made_.store(n);
    Publish(std::move(image));
}

void TestPatternTexture::Run(std::stop_token stop) {
    using namespace std::chrono;
    const auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / framesPerSecond_));
    auto due = steady_clock::now();
    while (!stop.stop_requested()) {
        if (playing_) MakeFrame();
        due += period;
        const auto now = steady_clock::now();
        if (due < now) due = now;  // fell behind (a stalled machine): no burst of frames
        std::unique_lock lock(waitMutex_);
        wake_.wait_until(lock, stop, due, [] { return false; });
    }
}

std::unique_ptr<WebCamTexture> TestPatternWebcam::MakeTexture(int requestedWidth, int requestedHeight,
                                                              int framesPerSecond) {
    auto t = std::make_unique<TestPatternTexture>(requestedWidth, requestedHeight, framesPerSecond, ownThread, session,
                                                  &FrameClock());
    lastTexture = t.get();
    return t;
}

}  // namespace footstation
