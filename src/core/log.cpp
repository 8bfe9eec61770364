/*
 * Sends log lines from any thread to the attached sinks, or to standard error while none is
 * attached. One process-wide state holds the sinks and the counts of repeated lines, and its mutex
 * stays locked while the sinks are called. Repeated lines first pass through a counter that
 * decides whether each is written, held back or turned into a summary. No timer runs here:
 * held-back lines come out with a later log call or a flush, so at shutdown the flush has to come
 * before the sinks are removed.
 */
#include "core/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/wall_clock.h"

namespace footstation {
namespace {

// The mutex is not recursive, so a sink must not log from its own Write: that would deadlock.
struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool defaultSinks = true;
    RepeatSummary repeats;
};

std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Under the state's lock.
void WriteLocked(LogState& s, LogLevel level, const std::string& line) {
    if (s.defaultSinks && s.sinks.empty()) {
        StderrLogSink().Write(level, line);
        return;
    }
    for (const auto& sink : s.sinks) sink->Write(level, line);
}

void WriteDueLocked(LogState& s, std::int64_t now, bool all) {
    if (!s.repeats.Counting()) return;
    for (const RepeatSummary::Line& l : s.repeats.Due(now, all)) WriteLocked(s, l.level, l.text);
}

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

std::string OneLine(std::string_view message) {
    std::string line(message);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void StderrLogSink::Write(LogLevel level, std::string_view line) {
    // A string_view need not end in a zero byte, so the lengths are passed as precisions.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()),
                 LogLevelName(level).data(), static_cast<int>(line.size()), line.data());
}

FileLogSink::FileLogSink(const std::string& path, std::uint64_t maxBytes, int keepFiles)
    : path_(path), maxBytes_(maxBytes), keepFiles_(std::max(keepFiles, 1)) {
    file_ = std::fopen(path.c_str(), "ab");
    // Append mode keeps what earlier runs wrote, so those bytes count towards the limit too.
    if (file_ && std::fseek(file_, 0, SEEK_END) == 0) {
        const long at = std::ftell(file_);
        size_ = at > 0 ? static_cast<std::uint64_t>(at) : 0;
    }
    if (file_ && maxBytes_ > 0 && size_ >= maxBytes_) Rotate();
}

void FileLogSink::Rotate() {
    namespace stdfs = std::filesystem;
    // Closed before the renames, since Windows does not rename a file that fopen still holds open.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    // The path is UTF-8 text (as fopen takes it on every platform the station runs on).
    const stdfs::path base(std::u8string(reinterpret_cast<const char8_t*>(path_.data()), path_.size()));
    auto numbered = [&](int n) { return stdfs::path(base).concat("." + std::to_string(n)); };
    stdfs::remove(numbered(keepFiles_), ignored);
    // Works from the highest number down so that no file is overwritten before it has moved: with
    // keepFiles_ at 3, .3 is removed, .2 becomes .3 and .1 becomes .2, leaving .1 free for the
    // current file. A number that does not exist yet only sets the ignored error code.
    for (int n = keepFiles_ - 1; n >= 1; --n) stdfs::rename(numbered(n), numbered(n + 1), ignored);
    stdfs::rename(base, numbered(1), ignored);
    file_ = std::fopen(path_.c_str(), "ab");
    size_ = 0;
}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view line) {
    if (!file_) return;
    const LocalDateTime t = SystemWallClock().Now();
    const int n = std::fprintf(file_, "%04d-%02d-%02d %02d:%02d:%02d.%03d [%.*s] %.*s\n", t.year, t.month, t.day, t.hour,
                               t.minute, t.second, t.millisecond, static_cast<int>(LogLevelName(level).size()),
                               LogLevelName(level).data(), static_cast<int>(line.size()), line.data());
    std::fflush(file_);
    if (n > 0) size_ += static_cast<std::uint64_t>(n);
    // Checked after the write, so a line is never split between two files, and a file may pass the
    // limit by part of its last line.
    if (maxBytes_ > 0 && size_ >= maxBytes_) Rotate();
}

void MemoryLogSink::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(line)});
}

std::vector<MemoryLogSink::Entry> MemoryLogSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

bool MemoryLogSink::Contains(std::string_view fragment) const { return CountContaining(fragment) > 0; }

std::size_t MemoryLogSink::CountContaining(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.line.find(fragment) != std::string::npos;
    }));
}

void MemoryLogSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

// With a one-second interval and one line allowed, lines at 0, 0.2, 0.4 and 1.1 s go like this:
// the first is written, the next two are held back, and the fourth raises the count to 3 and comes
// out as "(and 2 more like this in 1.1 s)".
std::vector<RepeatSummary::Line> RepeatSummary::Occur(std::string_view key, LogLevel level, std::string_view message,
                                                      std::int64_t nowNs, int linesPerInterval) {
    std::vector<Line> out;
    auto it = kinds_.find(key);
    if (it == kinds_.end()) {
        kinds_.emplace(std::string(key), Kind{nowNs, 0, 1, level, {}});
        out.push_back({level, std::string(message)});
        return out;
    }
    Kind& kind = it->second;
    if (nowNs - kind.since < intervalNs_) {
        // Once a line has been held back, the rest of the interval is held back too, even if a
        // later call allows more lines.
        if (kind.count == 0 && kind.written < linesPerInterval) {
            ++kind.written;
            out.push_back({level, std::string(message)});
            return out;
        }
        // counting_ counts kinds, not lines, so it rises only with the first line held back.
        if (kind.count++ == 0) ++counting_;
        kind.level = level;
        kind.last.assign(message);
        return out;
    }
    if (kind.count > 0) {
        // This line closes the interval: it is written with the count of those held back.
        kind.last.assign(message);
        kind.level = level;
        ++kind.count;
        out.push_back(Summary(kind, nowNs));
        --counting_;
        return out;
    }
    // Nothing was held back, so the new interval starts at this line rather than where the old one
    // ended.
    kind.since = nowNs;
    kind.written = 1;
    out.push_back({level, std::string(message)});
    return out;
}

RepeatSummary::Line RepeatSummary::Summary(Kind& kind, std::int64_t nowNs) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(nowNs - kind.since) * 1e-9);
    // One less than the count, because the last line is itself shown in the summary; a lone
    // held-back line is therefore written plain.
    Line line{kind.level, kind.last + " (and " + std::to_string(kind.count - 1) + " more like this in " + seconds + " s)"};
    if (kind.count == 1) line.text = kind.last;
    // The summary is the first line of the next interval.
    kind.since = nowNs;
    kind.written = 1;
    kind.count = 0;
    kind.last.clear();
    return line;
}

std::vector<RepeatSummary::Line> RepeatSummary::Due(std::int64_t nowNs, bool all) {
    std::vector<Line> out;
    for (auto& [key, kind] : kinds_) {
        if (kind.count == 0 || (!all && nowNs - kind.since < intervalNs_)) continue;
        out.push_back(Summary(kind, nowNs));
        --counting_;
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    const std::string line = OneLine(message);
    std::lock_guard lock(s.mutex);
    // Summaries that are due go out ahead of the new line, so the end of a flood is reported by
    // whatever is logged next.
    WriteDueLocked(s, SteadyNowNs(), false);
    WriteLocked(s, level, line);
}

void Log::Repeated(LogLevel level, std::string_view key, std::string_view message, int linesPerSecond) {
    LogState& s = State();
    const std::int64_t now = SteadyNowNs();
    std::lock_guard lock(s.mutex);
    // Read before Occur: if no kind was counting, this call can only have begun counting its own,
    // whose interval is still running, so looking for due summaries would find none.
    const bool wasCounting = s.repeats.Counting();
    for (const RepeatSummary::Line& l : s.repeats.Occur(key, level, message, now, linesPerSecond)) {
        WriteLocked(s, l.level, OneLine(l.text));
    }
    if (wasCounting) WriteDueLocked(s, now, false);
}

void Log::FlushRepeats() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    WriteDueLocked(s, SteadyNowNs(), true);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Removes every entry of this sink, even if it was added twice; as writing needs the same
    // lock, the sink gets no line from here after the call returns.
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::ClearSinks() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.clear();
}

}  // namespace footstation
