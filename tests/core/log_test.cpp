#include "core/log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/test_support.h"

namespace fs {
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

}  // namespace
}  // namespace fs
