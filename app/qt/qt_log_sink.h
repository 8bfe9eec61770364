#pragma once
// The station's log on Qt: every line goes to Qt's log under the category "footstation" (so it
// shows wherever Qt's messages go: the terminal, the system log, a debugger), and to the log file
// footstation.log in the data root, rotated at kLogFileMaxBytes (footstation.log.1 … .N).

#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/log.h"

Q_DECLARE_LOGGING_CATEGORY(lcStation)

namespace fsqt {

class QtLogSink : public footstation::LogSink {
public:
    void Write(footstation::LogLevel level, std::string_view line) override;
};

inline constexpr std::uint64_t kLogFileMaxBytes = 5u << 20;
inline constexpr int kLogFilesKept = 3;

// Attaches the Qt sink and, when the data root can hold it, the log file. Returns the file's path
// (empty when it could not be opened).
QString AttachStationLog(const QString& dataRoot);

}  // namespace fsqt
