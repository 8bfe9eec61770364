#include "qt/item_camera.h"

#include <QImage>
#include <QQuickItemGrabResult>
#include <QSharedPointer>
#include <algorithm>
#include <memory>

namespace fsqt {

fs::CameraImage CameraImageOf(const QImage& source) {
    QImage image = source;
    fs::PixelFormat format = fs::PixelFormat::Rgba;
    switch (image.format()) {
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
        case QImage::Format_RGBX8888: format = fs::PixelFormat::Rgba; break;
        case QImage::Format_RGB888: format = fs::PixelFormat::Rgb; break;
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGB32:
            // 0xAARRGGBB words: B, G, R, A in memory on a little-endian machine.
            if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
                format = fs::PixelFormat::Bgra;
            } else {
                image = image.convertToFormat(QImage::Format_RGBA8888);
            }
            break;
        default: image = image.convertToFormat(QImage::Format_RGBA8888); break;
    }
    fs::CameraImage out;
    if (image.isNull()) return out;
    out.width = image.width();
    out.height = image.height();
    out.stride = image.bytesPerLine();
    out.format = format;
    // The QImage is shared, not copied: the holder keeps its storage for the writer's thread.
    auto holder = std::make_shared<QImage>(std::move(image));
    out.pixels = std::shared_ptr<const std::uint8_t>(holder, holder->constBits());
    return out;
}

void ItemCamera::setItem(QQuickItem* item) {
    if (item_ == item) return;
    item_ = item;
    emit itemChanged();
}

void ItemCamera::RequestImage(int width, int height, ImageSink sink) {
    if (!item_ || !item_->window() || !item_->isVisible() || width <= 0 || height <= 0) return;
    QSharedPointer<QQuickItemGrabResult> grab = item_->grabToImage(QSize(width, height));
    if (!grab) return;
    // The result must live until its `ready`; it is kept here and let go after that signal has
    // been delivered (not inside it: that would delete the sender while it emits).
    QQuickItemGrabResult* result = grab.data();
    pending_.push_back(std::move(grab));
    connect(result, &QQuickItemGrabResult::ready, this, [this, result, width, height, sink = std::move(sink)] {
        QImage image = result->image();
        QMetaObject::invokeMethod(this, [this, result] { Release(result); }, Qt::QueuedConnection);
        if (image.isNull()) return;
        if (image.width() != width || image.height() != height)
            image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sink(CameraImageOf(image));
    });
}

void ItemCamera::Release(QQuickItemGrabResult* result) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [result](const auto& g) { return g.data() == result; }),
                   pending_.end());
}

}  // namespace fsqt
