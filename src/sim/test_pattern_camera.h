#pragma once
// The test-pattern camera: a webcam without a device, for footctl, the tests, and the
// application when asked or when no camera exists. It makes a moving picture of the requested
// size at the requested rate (30 frames a second) on its own thread, with enough motion and fine
// grain that encoding it costs what real video costs, and stamps each frame with the time-code
// strip (time_code.h): the samples the live capture had taken when the frame was made (the
// recording session's samplesTaken, 0 when no capture runs).
//
// Pictures are BGRA. Tests that drive time themselves leave the thread off and call MakeFrame().

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "core/recording_session.h"
#include "platform/webcam.h"

namespace footstation {

// Paints frame `frameNumber` of the moving picture into a BGRA image (the time-code rows too,
// with `timeCode`).
void PaintTestPattern(VideoImage& image, std::uint64_t frameNumber, std::uint32_t timeCode);

class TestPatternTexture final : public WebCamTexture {
public:
    // `ownThread` false: no thread; frames are made only by MakeFrame(). `session` tells the
    // samples taken (null: none, 0 in every frame); it outlives the texture. Each frame is stamped
    // (VideoImage::filmedNs) on `clock` as it is made (null: the machine's steady clock).
    TestPatternTexture(int width, int height, int framesPerSecond, bool ownThread = true,
                       const RecordingSession* session = nullptr, const Clock* clock = nullptr);
    ~TestPatternTexture() override;

    void Play() override;
    void Stop() override;
    bool IsPlaying() const override { return playing_; }
    std::string DeviceName() const override { return "test pattern"; }

    // Makes and publishes the next frame now (the thread calls it at the frame rate).
    void MakeFrame();
    std::uint64_t FramesMade() const { return made_.load(); }

private:
    void Run(std::stop_token stop);

    const int width_, height_, framesPerSecond_;
    const bool ownThread_;
    const RecordingSession* session_;
    const Clock& clock_;
    std::atomic<bool> playing_{false};
    std::atomic<std::uint64_t> made_{0};
    std::mutex makeMutex_;
    std::mutex waitMutex_;
    std::condition_variable_any wake_;
    std::jthread thread_;
};

class TestPatternWebcam final : public Webcam {
public:
    bool ownThread = true;          // false: textures make frames only by MakeFrame()
    const RecordingSession* session = nullptr;  // whose samples the frames carry; null: none
    TestPatternTexture* lastTexture = nullptr;

    AsyncResult<bool> RequestUserAuthorization() override {
        AsyncResult<bool> r;
        r.Complete(true);
        return r;
    }
    bool HasUserAuthorization() const override { return true; }
    std::unique_ptr<WebCamTexture> MakeTexture(int requestedWidth, int requestedHeight, int framesPerSecond) override;
    std::vector<std::string> Devices() const override { return {"test pattern"}; }
};

}  // namespace footstation
