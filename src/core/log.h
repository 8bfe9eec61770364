#pragma once
// The station's log: single lines, each with a level, sent to every attached sink. Callable from any
// thread (the link threads log their failures); sinks are called under one lock, so lines never mix.
//
// Lines that may come in floods (a bad sender's every datagram) go through Log::Repeated with a
// key naming their kind: the first is written (or the first few, as many as the caller allows a
// second), the rest of that kind are counted, and at most one summary line a second says how many
// there were ("… (and 49 more like this in 1.0 s)"). So a kind writes at most its allowance of
// lines a second, summary included, and no line goes uncounted.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace footstation {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    // `line` is one line without a terminator.
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Writes "[level] line" to standard error.
class StderrLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override;
};

// Appends "time [level] line" to a file; the file is opened once and flushed after every line.
// With a size limit the file is rotated once it reaches `maxBytes`: path becomes path.1, path.1
// becomes path.2 and so on, the oldest beyond `keepFiles` is removed, and a new path is begun.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path, std::uint64_t maxBytes = 0, int keepFiles = 3);
    ~FileLogSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view line) override;

private:
    void Rotate();

    std::string path_;
    std::uint64_t maxBytes_;
    int keepFiles_;
    std::uint64_t size_ = 0;
    std::FILE* file_ = nullptr;
};

// The counting behind Log::Repeated, with the time passed in (nanoseconds of a steady clock).
class RepeatSummary {
public:
    explicit RepeatSummary(std::int64_t intervalNs = 1'000'000'000) : intervalNs_(intervalNs) {}
    struct Line {
        LogLevel level;
        std::string text;
    };
    // One line of kind `key`: returns what to write now (the line itself, a summary, or nothing).
    // Up to `linesPerInterval` lines of a kind are written in each interval, the summary that
    // opens one included; the rest are held back and counted.
    std::vector<Line> Occur(std::string_view key, LogLevel level, std::string_view message, std::int64_t nowNs,
                            int linesPerInterval = 1);
    // Summaries of the kinds whose interval has passed with lines counted (`all`: every counted kind).
    std::vector<Line> Due(std::int64_t nowNs, bool all = false);
    bool Counting() const { return counting_ > 0; }

private:
    struct Kind {
        std::int64_t since = 0;   // when the present interval of this kind began
        std::uint64_t count = 0;  // lines held back since then
        int written = 0;          // lines written since then
        LogLevel level = LogLevel::Info;
        std::string last;  // the last line held back
    };
    static Line Summary(Kind& kind, std::int64_t nowNs);

    std::int64_t intervalNs_;
    std::map<std::string, Kind, std::less<>> kinds_;
    int counting_ = 0;  // kinds with lines held back
};

// Keeps the lines in memory (tests, and the host's on-screen log view).
class MemoryLogSink : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string line;
    };
    void Write(LogLevel level, std::string_view line) override;
    std::vector<Entry> Entries() const;
    bool Contains(std::string_view fragment) const;
    std::size_t CountContaining(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    // Line breaks inside a message become blanks, so every message is one line.
    static void Write(LogLevel level, std::string_view message);
    // A line of a kind that may repeat many times a second (see above). `key` names the kind, e.g.
    // "short datagram, left plate"; `message` is the line itself; `linesPerSecond` how many lines
    // of the kind are written a second before the rest are only counted.
    static void Repeated(LogLevel level, std::string_view key, std::string_view message, int linesPerSecond = 1);
    // Writes the summaries of every kind with lines held back (at shutdown).
    static void FlushRepeats();

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();
};

// Attaches a memory sink for the lifetime of the object (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture() : sink_(std::make_shared<MemoryLogSink>()) { Log::AddSink(sink_); }
    ~ScopedLogCapture() { Log::RemoveSink(sink_); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    MemoryLogSink& sink() { return *sink_; }

private:
    std::shared_ptr<MemoryLogSink> sink_;
};

}  // namespace footstation
