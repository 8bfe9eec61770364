/*
 * Passes station log lines on to Qt's logging and installs the log sinks, Qt's first, so that
 * lines still reach Qt when the file cannot be used.
 */
#include "qt/qt_log_sink.h"

#include <QDir>

Q_LOGGING_CATEGORY(lcStation, "footstation")

namespace fsqt {

void QtLogSink::Write(footstation::LogLevel level, std::string_view line) {
    // The length is passed because a string_view need not end in a zero.
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    // Without noquote() Qt would put the text in quotes and escape it.
    switch (level) {
        case footstation::LogLevel::Info: qCInfo(lcStation).noquote() << text; break;
        case footstation::LogLevel::Warning: qCWarning(lcStation).noquote() << text; break;
        case footstation::LogLevel::Error: qCCritical(lcStation).noquote() << text; break;
    }
}

// Each call adds another Qt sink, so call it once per process.
QString AttachStationLog(const QString& dataRoot) {
    footstation::Log::AddSink(std::make_shared<QtLogSink>());
    if (dataRoot.isEmpty() || !QDir().mkpath(dataRoot)) return {};
    const QString path = QDir(dataRoot).filePath(QStringLiteral("footstation.log"));
    // Rotated at 5 MB, three old files kept (footstation.log.1 … .3): a flood cannot fill the disk.
    auto file = std::make_shared<footstation::FileLogSink>(QDir::toNativeSeparators(path).toStdString(), kLogFileMaxBytes,
                                                  kLogFilesKept);
    if (!file->IsOpen()) return {};
    footstation::Log::AddSink(file);
    return path;
}

}  // namespace fsqt
