// The number of the frame of a numbered video (support/coded_video.h) that a grab of the screen
// shows.

#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include "sim/time_code.h"
#include "support/coded_video.h"

namespace footstation::test {

// `grab` is the video's place on the screen, the picture fitted in it with its proportions kept.
inline int ShownFrame(const QImage& grab) {
    const QSizeF size(CodedVideo::kWidth, CodedVideo::kHeight);
    const QSizeF fitted = size.scaled(grab.size(), Qt::KeepAspectRatio);
    const QRectF r((grab.width() - fitted.width()) / 2, (grab.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    const QImage picture = grab.copy(r.toAlignedRect())
                               .scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_Grayscale8);
    return static_cast<int>(TimeCode::Read(picture.constBits(), static_cast<int>(picture.bytesPerLine()), picture.width(), picture.height()));
}

}  // namespace footstation::test
