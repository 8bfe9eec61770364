/*
 * Draws video frames as a scene-graph image node. OnFrame() turns each incoming frame into an
 * image that owns its pixels and requests a repaint; updatePaintNode() later uploads it as a
 * texture. image_ and newImage_ pass between the two without a lock because Qt Quick blocks the
 * GUI thread while updatePaintNode() runs.
 */
#include "qt/video_picture_item.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QVideoFrame>
#include <QVideoFrameFormat>

namespace fsqt {

namespace {

// The image of a frame: the station's own camera frames (32-bit RGB) are copied as they are;
// others (a decoder's YUV) go through Qt's conversion.
QImage FrameImage(const QVideoFrame& frame) {
    QImage::Format format = QImage::Format_Invalid;
    switch (frame.pixelFormat()) {
    // ARGB32 is a native 32-bit word, which lies in memory as B, G, R, A on a little-endian
    // machine.
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888: format = QImage::Format_ARGB32; break;
    case QVideoFrameFormat::Format_RGBA8888: format = QImage::Format_RGBA8888; break;
    case QVideoFrameFormat::Format_RGBX8888: format = QImage::Format_RGBX8888; break;
    default: break;
    }
    if (format == QImage::Format_Invalid) return frame.toImage();
    QVideoFrame mapped(frame);
    if (!mapped.map(QVideoFrame::ReadOnly)) return {};
    // The inner QImage merely wraps the mapped memory, so copy() must come before unmap(). The
    // stride is passed because rows may be padded.
    QImage image = QImage(mapped.bits(0), mapped.width(), mapped.height(), mapped.bytesPerLine(0), format).copy();
    mapped.unmap();
    return image;
}

}  // namespace

VideoPictureItem::VideoPictureItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    connect(&sink_, &QVideoSink::videoFrameChanged, this, &VideoPictureItem::OnFrame);
}

void VideoPictureItem::OnFrame(const QVideoFrame& frame) {
    image_ = frame.isValid() ? FrameImage(frame) : QImage();
    newImage_ = true;
    ++received_;
    emit framesReceivedChanged();
    // Only schedules a repaint: of several frames arriving before it, the last is drawn, though
    // each is counted.
    update();
}

QRectF VideoPictureItem::PictureRect() const {
    if (image_.isNull() || width() <= 0 || height() <= 0) return {};
    // A 1920x1080 picture in an 800x600 item becomes 800x450, placed 75 down from the top.
    const QSizeF fitted = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio);
    return {(width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

QSGNode* VideoPictureItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    if (image_.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its old texture when given a new one; otherwise each frame would leak
        // one.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A fresh node has no texture, so the current image is uploaded even if an earlier node
        // already showed it.
        newImage_ = true;
    }
    if (newImage_) {
        node->setTexture(window()->createTextureFromImage(image_));
        newImage_ = false;
    }
    // Set on each pass, since a resize moves the picture without a new frame.
    node->setRect(PictureRect());
    return node;
}

}  // namespace fsqt
