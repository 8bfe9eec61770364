#include "qt/item_camera.h"

#include <QImage>
#include <QPainter>
#include <QQuickItemGrabResult>
#include <QSharedPointer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fsqt {

namespace {

QSize FittedSize(QSizeF item, QSize target) {
    if (item.width() <= 0 || item.height() <= 0) return target;
    const QSize fitted = item.scaled(QSizeF(target), Qt::KeepAspectRatio).toSize().boundedTo(target);
    // Within a pixel of the target's shape: take the target as it is.
    if (std::abs(fitted.width() - target.width()) <= 1 && std::abs(fitted.height() - target.height()) <= 1) return target;
    return fitted.expandedTo(QSize(1, 1));
}

}  // namespace

QImage LetterboxedImage(const QImage& image, QSize target) {
    if (image.size() == target || image.isNull()) return image;
    const QSize fitted = image.size().scaled(target, Qt::KeepAspectRatio);
    const QPoint at((target.width() - fitted.width()) / 2, (target.height() - fitted.height()) / 2);
    if (fitted == image.size() && image.depth() == 32) {
        // The usual case (the grab was made at the fitting size): rows copied, nothing blended.
        QImage canvas(target, image.format());
        canvas.fill(Qt::black);
        const auto rowBytes = static_cast<std::size_t>(fitted.width()) * 4;
        for (int y = 0; y < fitted.height(); ++y)
            std::memcpy(canvas.scanLine(at.y() + y) + static_cast<std::ptrdiff_t>(at.x()) * 4, image.constScanLine(y), rowBytes);
        return canvas;
    }
    QImage canvas(target, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(at, fitted), image);
    }
    return canvas;
}

footstation::CameraImage CameraImageOf(const QImage& source) {
    QImage image = source;
    footstation::PixelFormat format = footstation::PixelFormat::Rgba;
    switch (image.format()) {
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
        case QImage::Format_RGBX8888: format = footstation::PixelFormat::Rgba; break;
        case QImage::Format_RGB888: format = footstation::PixelFormat::Rgb; break;
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGB32:
            // 0xAARRGGBB words: B, G, R, A in memory on a little-endian machine.
            if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
                format = footstation::PixelFormat::Bgra;
            } else {
                image = image.convertToFormat(QImage::Format_RGBA8888);
            }
            break;
        default: image = image.convertToFormat(QImage::Format_RGBA8888); break;
    }
    footstation::CameraImage out;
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
    // A window that renders nothing (minimised, covered) delivers no grab: ask for no more then.
    if (pending_.size() >= kMaxPendingGrabs) return;
    const QSize target(width, height);
    // A view of another shape than the recording keeps its proportions: it is grabbed at the
    // largest size that fits and centred between black bars.
    QSharedPointer<QQuickItemGrabResult> grab = item_->grabToImage(FittedSize(item_->size(), target));
    if (!grab) return;
    // The result must live until its `ready`; it is kept here and let go after that signal has
    // been delivered (not inside it: that would delete the sender while it emits).
    QQuickItemGrabResult* result = grab.data();
    pending_.push_back(std::move(grab));
    connect(result, &QQuickItemGrabResult::ready, this, [this, result, target, sink = std::move(sink)] {
        const QImage image = result->image();
        QMetaObject::invokeMethod(this, [this, result] { Release(result); }, Qt::QueuedConnection);
        if (image.isNull()) return;
        sink(CameraImageOf(LetterboxedImage(image, target)));
    });
}

void ItemCamera::Release(QQuickItemGrabResult* result) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [result](const auto& g) { return g.data() == result; }),
                   pending_.end());
}

}  // namespace fsqt
