#include "platform/webcam.h"

namespace fs {

int BytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::Bgra:
        case PixelFormat::Rgba: return 4;
        case PixelFormat::Rgb24: return 3;
        case PixelFormat::Yuv420p: return 1;
    }
    return 4;
}

std::shared_ptr<VideoImage> VideoImage::Make(int width, int height, PixelFormat format) {
    auto image = std::make_shared<VideoImage>();
    image->width = width;
    image->height = height;
    image->format = format;
    image->stride = width * BytesPerPixel(format);
    std::size_t bytes = static_cast<std::size_t>(image->stride) * static_cast<std::size_t>(height);
    if (format == PixelFormat::Yuv420p)
        bytes += 2 * static_cast<std::size_t>((width + 1) / 2) * static_cast<std::size_t>((height + 1) / 2);
    image->pixels.resize(bytes);
    return image;
}

int WebCamTexture::width() const {
    std::lock_guard lock(mutex_);
    return latest_ ? latest_->width : kUnknownSize;
}

int WebCamTexture::height() const {
    std::lock_guard lock(mutex_);
    return latest_ ? latest_->height : kUnknownSize;
}

std::shared_ptr<const VideoImage> WebCamTexture::LatestImage() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

void WebCamTexture::Publish(std::shared_ptr<const VideoImage> image) {
    std::lock_guard lock(mutex_);
    latest_ = std::move(image);
}

}  // namespace fs
