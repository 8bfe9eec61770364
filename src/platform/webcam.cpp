/*
 * Hands the newest camera image between threads by swapping a shared pointer under a lock, and
 * shifts camera frame times onto the station's clock.
 */
#include "platform/webcam.h"

namespace footstation {

std::shared_ptr<VideoImage> VideoImage::Make(int width, int height, PixelFormat format) {
    auto image = std::make_shared<VideoImage>();
    image->width = width;
    image->height = height;
    image->format = format;
    image->stride = width * BytesPerPixel(format);
    // Widened before multiplying, so the byte count of a large image is not computed in int.
    image->pixels.resize(static_cast<std::size_t>(image->stride) * static_cast<std::size_t>(height));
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
    // A reader still holding the previous image keeps it alive.
    latest_ = std::move(image);
}

std::int64_t CameraTimeMapper::Map(std::int64_t cameraNs, std::int64_t arrivedNs) {
    const std::int64_t offset = arrivedNs - cameraNs;
    // A sliding-window minimum: offsets at least as large as this one can never be the
    // smallest again once this one is in.
    while (!window_.empty() && window_.back().offsetNs >= offset) window_.pop_back();
    // Pushed before the trim below: this entry is not older than its own cutoff, so a window of
    // zero or more never empties the deque.
    window_.push_back({arrivedNs, offset});
    while (window_.front().arrivedNs < arrivedNs - windowNs_) window_.pop_front();
    // With offset 100 in the window, a frame filmed at 33 and arriving at 140 (offset 107) maps to
    // 133.
    return cameraNs + window_.front().offsetNs;
}

const Clock& Webcam::FrameClock() const {
    return frameClock ? *frameClock : MachineClock();
}

}  // namespace footstation
