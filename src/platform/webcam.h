#pragma once
// The webcam as the station needs it: a permission to ask for, and a texture that, once started,
// holds the newest camera image. The host implements it on its camera API; the headless form
// below is fed images by hand (tests), and the test-pattern camera (sim/) makes its own.
//
// Images cross threads: a camera thread publishes each new image whole and the frame loop (or a
// writer's encoder thread) reads it through a shared pointer, so nobody sees half an image and a
// published image is never changed again.

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/routine.h"
#include "platform/scene_camera.h"  // PixelFormat, BytesPerPixel
#include "platform/texture.h"

namespace footstation {

// One camera image, rows top to bottom; `stride` is the bytes from one row to the next.
struct VideoImage {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Bgra;
    int stride = 0;
    std::vector<std::uint8_t> pixels;
    std::uint64_t sequence = 0;  // counts the camera's images from 1; tells a new image from the last
    // When the camera filmed it, on the webcam's frame clock (Webcam::frameClock); kUnknownTime
    // when nobody said (the recorder then takes the time the image reached it).
    static constexpr std::int64_t kUnknownTime = std::numeric_limits<std::int64_t>::min();
    std::int64_t filmedNs = kUnknownTime;

    // An image of the given size with its bytes allocated (contents unset) and a packed stride.
    static std::shared_ptr<VideoImage> Make(int width, int height, PixelFormat format);
};

// The texture a started camera delivers into; the scene's raw image can show it.
class WebCamTexture : public Texture {
public:
    static constexpr int kUnknownSize = 16;  // width and height reported until the first image

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // The size of the newest image; 16 × 16 until the first one arrived. Any thread.
    int width() const;
    int height() const;
    // The newest image, or null before the first. Any thread.
    std::shared_ptr<const VideoImage> LatestImage() const;
    // What the camera is (a device's name, "test pattern").
    virtual std::string DeviceName() const = 0;

    // Called by the camera's side with each new image (any thread).
    void Publish(std::shared_ptr<const VideoImage> image);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const VideoImage> latest_;
};

// Puts a camera's own frame times (any origin and unit's worth of drift) on the station's clock.
// The delay from filming to arrival is unknown but never negative and rarely varies by more than
// a few milliseconds, so the frame that came through fastest in the last `windowNs` fixes the
// offset: a frame's time is its camera time plus the smallest (arrival − camera time) in the
// window. Never later than the arrival; a camera clock that drifts or jumps is followed within
// one window.
class CameraTimeMapper {
public:
    explicit CameraTimeMapper(std::int64_t windowNs = 2'000'000'000) : windowNs_(windowNs) {}

    // `cameraNs` the camera's time of the frame, `arrivedNs` when it arrived (station clock).
    std::int64_t Map(std::int64_t cameraNs, std::int64_t arrivedNs);

private:
    struct Seen {
        std::int64_t arrivedNs;
        std::int64_t offsetNs;
    };
    std::int64_t windowNs_;
    std::deque<Seen> window_;  // offsets rising from front to back: the front is the smallest
};

// The platform's webcam access.
class Webcam {
public:
    virtual ~Webcam() = default;

    // The clock the textures made from now on stamp their images on (VideoImage::filmedNs): the
    // recording clock's source, so video and data share one time line. Null: the machine's
    // steady clock. Must outlive the textures and be readable from any thread.
    const Clock* frameClock = nullptr;
    const Clock& FrameClock() const;

    // Asks the user (or the platform) for permission to use the camera; completes on the frame
    // loop with the answer.
    virtual AsyncResult<bool> RequestUserAuthorization() = 0;
    virtual bool HasUserAuthorization() const = 0;
    // A texture for the camera with the requested size and frame rate; the camera may deliver
    // another size (the texture tells which). Null when there is no camera to make one for.
    virtual std::unique_ptr<WebCamTexture> MakeTexture(int requestedWidth, int requestedHeight,
                                                       int framesPerSecond) = 0;
    // The cameras found, by name (the diagnostics page lists them).
    virtual std::vector<std::string> Devices() const = 0;
};

// A texture that is fed images by hand.
class HeadlessWebCamTexture final : public WebCamTexture {
public:
    void Play() override { playing_ = true; }
    void Stop() override { playing_ = false; }
    bool IsPlaying() const override { return playing_; }
    std::string DeviceName() const override { return "headless camera"; }

private:
    bool playing_ = false;
};

// A webcam that answers the permission request at once with `granted` and makes headless
// textures (the last one made is kept in `lastTexture` for the caller to feed).
class HeadlessWebcam final : public Webcam {
public:
    bool granted = true;
    HeadlessWebCamTexture* lastTexture = nullptr;

    AsyncResult<bool> RequestUserAuthorization() override {
        AsyncResult<bool> r;
        r.Complete(granted);
        asked_ = true;
        return r;
    }
    bool HasUserAuthorization() const override { return asked_ && granted; }
    std::unique_ptr<WebCamTexture> MakeTexture(int, int, int) override {
        auto t = std::make_unique<HeadlessWebCamTexture>();
        lastTexture = t.get();
        return t;
    }
    std::vector<std::string> Devices() const override { return {"headless camera"}; }

private:
    bool asked_ = false;
};

// The scene's raw image: shows a texture (or nothing, for null).
class RawImage {
public:
    virtual ~RawImage() = default;
    virtual void SetTexture(WebCamTexture* texture) = 0;
};

class HeadlessRawImage final : public RawImage {
public:
    void SetTexture(WebCamTexture* t) override { texture = t; }
    WebCamTexture* texture = nullptr;
};

}  // namespace footstation
