#pragma once
// What a scene camera renders, as an image the station can store: the host reads the picture back
// from its renderer (Qt Quick: a grab of the 3D view's item), the headless camera paints a test
// image. Images are 8 bits per channel, rows top to bottom, shared without copying between the
// frame loop and a writer's worker thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace footstation {

// Channel order of one pixel in memory, byte by byte. The alpha byte (if any) is ignored.
enum class PixelFormat { Rgb, Rgba, Bgra };

int BytesPerPixel(PixelFormat format);

struct CameraImage {
    int width = 0;   // pixels
    int height = 0;  // pixels
    std::ptrdiff_t stride = 0;  // bytes from one row to the next
    PixelFormat format = PixelFormat::Rgb;
    // The first row's first byte; the pointer also keeps the host's storage alive.
    std::shared_ptr<const std::uint8_t> pixels;

    bool Empty() const { return !pixels || width <= 0 || height <= 0; }
    // A new image with its own rows (RGB, tightly packed), all bytes 0.
    static CameraImage Allocate(int width, int height);
};

class SceneCamera {
public:
    using ImageSink = std::function<void(CameraImage)>;
    virtual ~SceneCamera() = default;
    // Asks for what the camera renders, at `width` × `height` pixels. `sink` is called once on the
    // frame loop with the image: at once when the camera has it, or at a later frame when the
    // host must read it back from its renderer first; not at all when the camera cannot render
    // (its view is hidden or gone).
    virtual void RequestImage(int width, int height, ImageSink sink) = 0;
};

// The headless camera: a test image that changes with every request, delivered at once. Red runs
// from 0 at the left edge to 255 at the right, green from 0 at the top to 255 at the bottom, and
// blue is 64 × the request's index (from 0), modulo 256.
class TestPatternSceneCamera final : public SceneCamera {
public:
    void RequestImage(int width, int height, ImageSink sink) override;
    static CameraImage Pattern(int width, int height, int index);
    int Requests() const { return requests_; }

private:
    int requests_ = 0;
};

}  // namespace footstation
