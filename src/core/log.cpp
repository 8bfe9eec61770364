#include "core/log.h"

#include <algorithm>
#include <cstdio>

#include "core/wall_clock.h"

namespace fs {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool defaultSinks = true;
};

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
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()),
                 LogLevelName(level).data(), static_cast<int>(line.size()), line.data());
}

FileLogSink::FileLogSink(const std::string& path) { file_ = std::fopen(path.c_str(), "ab"); }

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view line) {
    if (!file_) return;
    const LocalDateTime t = SystemWallClock().Now();
    std::fprintf(file_, "%04d-%02d-%02d %02d:%02d:%02d.%03d [%.*s] %.*s\n", t.year, t.month, t.day, t.hour, t.minute,
                 t.second, t.millisecond, static_cast<int>(LogLevelName(level).size()), LogLevelName(level).data(),
                 static_cast<int>(line.size()), line.data());
    std::fflush(file_);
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

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    const std::string line = OneLine(message);
    std::lock_guard lock(s.mutex);
    if (s.defaultSinks && s.sinks.empty()) {
        StderrLogSink().Write(level, line);
        return;
    }
    for (const auto& sink : s.sinks) sink->Write(level, line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::ClearSinks() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.clear();
}

}  // namespace fs
