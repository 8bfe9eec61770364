/*
 * Makes tightly packed RGB images and paints a gradient into them without a renderer. RequestImage
 * paints through Pattern, which gets its memory from Allocate, and calls the sink before it
 * returns.
 */
#include "platform/scene_camera.h"

#include <vector>

namespace footstation {

int BytesPerPixel(PixelFormat format) { return format == PixelFormat::Rgb ? 3 : 4; }

CameraImage CameraImage::Allocate(int width, int height) {
    CameraImage image;
    // Negative sizes become 0, so the byte count below cannot wrap to a huge size_t.
    image.width = width > 0 ? width : 0;
    image.height = height > 0 ? height : 0;
    image.stride = static_cast<std::ptrdiff_t>(image.width) * 3;
    image.format = PixelFormat::Rgb;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(image.stride) *
                                                            static_cast<std::size_t>(image.height));
    // Shares ownership of the vector but points at its first byte, so the rows live as long as the
    // image's pointer.
    image.pixels = std::shared_ptr<const std::uint8_t>(bytes, bytes->data());
    return image;
}

CameraImage TestPatternSceneCamera::Pattern(int width, int height, int index) {
    CameraImage image = CameraImage::Allocate(width, height);
    auto* row = const_cast<std::uint8_t*>(image.pixels.get());  // ours until it is handed out
    const auto blue = static_cast<std::uint8_t>((index * 64) & 0xFF);
    for (int y = 0; y < image.height; ++y, row += image.stride) {
        // With 5 rows, y = 1 gives 255 / 4 = 63 and y = 4 gives 255; a single row would divide by
        // 0, so it gets 0.
        const auto green = static_cast<std::uint8_t>(image.height > 1 ? y * 255 / (image.height - 1) : 0);
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 3;
            p[0] = static_cast<std::uint8_t>(image.width > 1 ? x * 255 / (image.width - 1) : 0);
            p[1] = green;
            p[2] = blue;
        }
    }
    return image;
}

void TestPatternSceneCamera::RequestImage(int width, int height, ImageSink sink) {
    // The index advances even when there is no sink.
    CameraImage image = Pattern(width, height, requests_++);
    if (sink) sink(std::move(image));
}

}  // namespace footstation
