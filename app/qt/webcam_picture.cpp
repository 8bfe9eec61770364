/*
 * Copies the newest webcam image into a video frame and hands it to the sink. Refresh compares
 * sequence numbers so that an image is not sent twice; a new sink or texture resets the number.
 */
#include "qt/webcam_picture.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>
#include <cstring>

namespace fsqt {

void WebcamPicture::setVideoSink(QVideoSink* sink) {
    if (sink_ == sink) return;
    sink_ = sink;
    // Lets the new sink get the current image even if the old one already had it.
    lastSequence_ = 0;
    emit videoSinkChanged();
}

void WebcamPicture::SetTexture(footstation::WebCamTexture* texture) {
    texture_ = texture;
    lastSequence_ = 0;
    // The `live` property is announced by this signal too.
    emit framesShownChanged();
}

void WebcamPicture::Refresh() {
    if (!texture_ || !sink_) return;
    const std::shared_ptr<const footstation::VideoImage> image = texture_->LatestImage();
    if (!image || image->sequence == lastSequence_) return;
    if (image->format != footstation::PixelFormat::Bgra && image->format != footstation::PixelFormat::Rgba) return;
    lastSequence_ = image->sequence;
    const QVideoFrameFormat format(QSize(image->width, image->height), image->format == footstation::PixelFormat::Bgra
                                                                           ? QVideoFrameFormat::Format_BGRA8888
                                                                           : QVideoFrameFormat::Format_RGBA8888);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly)) return;
    // Rows may be padded differently: with 2560 bytes in the frame and 2624 in the image, 2560 are
    // copied, and each side steps by its own stride.
    const int rowBytes = std::min(frame.bytesPerLine(0), image->stride);
    for (int y = 0; y < image->height; ++y)
        std::memcpy(frame.bits(0) + static_cast<std::ptrdiff_t>(y) * frame.bytesPerLine(0),
                    image->pixels.data() + static_cast<std::ptrdiff_t>(y) * image->stride, static_cast<std::size_t>(rowBytes));
    frame.unmap();
    sink_->setVideoFrame(frame);
    ++shown_;
    emit framesShownChanged();
}

}  // namespace fsqt
