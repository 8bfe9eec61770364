#include "qt/qt_url_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace fsqt {

bool QtUrlOpener::OpenURL(const std::string& pathOrUrl) {
    const QString text = QString::fromStdString(pathOrUrl);
    // A bare path is always a local file: QUrl would read "C:/…" as a scheme.
    const QUrl url = text.startsWith(QLatin1String("file:")) ? QUrl(text) : QUrl::fromLocalFile(text);
    return QDesktopServices::openUrl(url);
}

}  // namespace fsqt
