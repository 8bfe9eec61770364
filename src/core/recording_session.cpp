/*
 * Names recordings by local time; each name and its start come from a single clock reading, so
 * they cannot disagree.
 */
#include "core/recording_session.h"

#include <cstdio>

namespace footstation {

std::string RecordingSession::BaseName(const LocalDateTime& t, std::string_view extension) {
    // The prefix and a stamp with a four-digit year take 33 characters plus the terminator; the
    // extension is appended outside this buffer.
    char text[40];
    std::snprintf(text, sizeof text, "recording_%04d_%02d_%02d_%02d_%02d_%02d_%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    std::string name(text);
    name += extension;
    return name;
}

LocalDateTime RecordingSession::Now() const {
    if (clock) return clock->Now();
    static const SystemWallClock system;
    return system.Now();
}

const std::string& RecordingSession::Name(std::string_view extension) {
    start = Now();
    baseName = BaseName(start, extension);
    return baseName;
}

}  // namespace footstation
