#include "core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace footstation {
namespace {

TEST(Log, EveryMessageIsOneLineInEverySink) {
    test::TempDir dir;
    const auto path = (dir.path() / "station.log").string();
    auto file = std::make_shared<FileLogSink>(path);
    ASSERT_TRUE(file->IsOpen());
    Log::AddSink(file);
    {
        ScopedLogCapture capture;
        Log::Error("socket failed\nbecause\r\nof this");
        ASSERT_EQ(capture.sink().Entries().size(), 1u);
        EXPECT_EQ(capture.sink().Entries()[0].line, "socket failed because  of this");
        EXPECT_EQ(capture.sink().Entries()[0].level, LogLevel::Error);
    }
    Log::RemoveSink(file);
    file.reset();
    const std::string text = test::ReadFile(path);
    EXPECT_NE(text.find("[error] socket failed because  of this\n"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(Log, LinesFromManyThreadsDoNotMix) {
    ScopedLogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& th : threads) th.join();
    const auto entries = capture.sink().Entries();
    ASSERT_EQ(entries.size(), 800u);
    for (const auto& e : entries) EXPECT_EQ(e.line.rfind("thread ", 0), 0u) << e.line;
}

TEST(Log, RepeatedLinesOfOneKindAreCountedAndSummarisedOnceASecond) {
    constexpr std::int64_t ms = 1'000'000;
    RepeatSummary repeats;  // one-second interval
    auto occur = [&](const char* key, const std::string& message, std::int64_t at) {
        std::vector<std::string> out;
        for (const auto& l : repeats.Occur(key, LogLevel::Error, message, at * ms)) out.push_back(l.text);
        return out;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(occur("short", "short datagram 1", 0), Lines{"short datagram 1"});
    // A flood of one kind: held back and counted; another kind is not held back by it.
    for (int i = 2; i <= 50; ++i) EXPECT_TRUE(occur("short", "short datagram " + std::to_string(i), i * 19).empty());
    EXPECT_EQ(occur("bad reading", "bad reading", 500), Lines{"bad reading"});
    // The first line after the interval carries the count.
    EXPECT_EQ(occur("short", "short datagram 51", 1020), Lines{"short datagram 51 (and 49 more like this in 1.0 s)"});
    EXPECT_TRUE(occur("short", "short datagram 52", 1500).empty());
    // When the flood stops, the held-back line comes out when its interval is over.
    EXPECT_TRUE(repeats.Due(1900 * ms).empty());
    const auto due = repeats.Due(2100 * ms);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].text, "short datagram 52");
    EXPECT_FALSE(repeats.Counting());
    // After a quiet interval a line of that kind is written as it is.
    EXPECT_EQ(occur("short", "short datagram 53", 4000), Lines{"short datagram 53"});
}

TEST(Log, AKindAllowedSeveralLinesASecondWritesThemAndCountsTheRest) {
    constexpr std::int64_t ms = 1'000'000;
    RepeatSummary repeats;  // one-second interval
    std::vector<std::string> written;
    auto occur = [&](int i, std::int64_t at) {
        for (const auto& l : repeats.Occur("link", LogLevel::Error, "failure " + std::to_string(i), at * ms, 3))
            written.push_back(l.text);
    };
    using Lines = std::vector<std::string>;
    for (int i = 1; i <= 10; ++i) occur(i, i * 10);  // three written, seven held back
    EXPECT_EQ(written, (Lines{"failure 1", "failure 2", "failure 3"}));
    // The next interval opens with the summary (it counts as one of its three lines).
    for (int i = 11; i <= 14; ++i) occur(i, 1000 + i);
    EXPECT_EQ(written, (Lines{"failure 1", "failure 2", "failure 3", "failure 11 (and 7 more like this in 1.0 s)",
                              "failure 12", "failure 13"}));
    const auto due = repeats.Due(2100 * ms);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].text, "failure 14");  // one held back: written as it is
    // That line opened an interval too: two more are written in it, then lines are held again.
    const std::size_t before = written.size();
    for (int i = 15; i <= 17; ++i) occur(i, 2100 + i);
    EXPECT_EQ(Lines(written.begin() + static_cast<std::ptrdiff_t>(before), written.end()),
              (Lines{"failure 15", "failure 16"}));
    EXPECT_TRUE(repeats.Counting());
}

TEST(Log, RepeatedGoesThroughTheSinksAndFlushWritesTheCounts) {
    ScopedLogCapture capture;
    for (int i = 0; i < 200; ++i) Log::Repeated(LogLevel::Warning, "test flood", "flood line " + std::to_string(i));
    Log::FlushRepeats();
    std::vector<MemoryLogSink::Entry> entries;  // (other kinds held back by earlier tests come out too)
    for (const auto& e : capture.sink().Entries())
        if (e.line.rfind("flood line", 0) == 0) entries.push_back(e);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].line, "flood line 0");
    EXPECT_EQ(entries[1].line.rfind("flood line 199 (and 198 more like this in ", 0), 0u) << entries[1].line;
    EXPECT_EQ(entries[1].level, LogLevel::Warning);
}

TEST(Log, TheFileIsRotatedAtItsSizeLimitKeepingAFewOldFiles) {
    test::TempDir dir;
    const auto path = dir.path() / "station.log";
    {
        FileLogSink file(path.string(), 1000, 2);
        ASSERT_TRUE(file.IsOpen());
        for (int i = 0; i < 100; ++i) file.Write(LogLevel::Info, "line " + std::to_string(i) + std::string(40, '.'));
    }
    namespace stdfs = std::filesystem;
    EXPECT_TRUE(stdfs::exists(dir.path() / "station.log.1"));
    EXPECT_TRUE(stdfs::exists(dir.path() / "station.log.2"));
    EXPECT_FALSE(stdfs::exists(dir.path() / "station.log.3"));
    for (const char* name : {"station.log", "station.log.1", "station.log.2"}) {
        EXPECT_LT(stdfs::file_size(dir.path() / name), 1000u + 80u) << name;
    }
    // The newest lines are in the file itself, the ones before in .1.
    const std::string now = test::ReadFile(path), before = test::ReadFile(dir.path() / "station.log.1");
    EXPECT_NE(now.find("line 99."), std::string::npos);
    EXPECT_EQ(now.find("line 80."), std::string::npos);
    EXPECT_NE(before.find("[info] line "), std::string::npos);

    // A file over the limit from an earlier run is rotated when it is opened again.
    { FileLogSink reopened(path.string(), 100, 2); }
    EXPECT_EQ(stdfs::file_size(path), 0u);
}

}  // namespace
}  // namespace footstation
