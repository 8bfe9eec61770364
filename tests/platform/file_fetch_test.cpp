// The asynchronous file fetch: real files, results handed over on the frame loop.

#include "platform/file_fetch.h"

#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/frame_loop.h"
#include "support/test_support.h"

namespace footstation {
namespace {

TEST(ThreadFileFetcher, CompletesOnTheFrameLoopWithTheTextOrAnError) {
    test::TempDir dir;
    const auto odd = dir.path() / "rec #1 50% a.mp4.txt";
    {
        std::ofstream out(odd, std::ios::binary);
        out << "{\"zuoList\":[]}\r\n\xC3\xA4";
    }
    TestFrameDriver driver;
    AsyncResult<FetchedText> found, missing, empty, folder;
    {
        ThreadFileFetcher fetcher(driver.loop);
        found = fetcher.FetchText(odd);
        missing = fetcher.FetchText(dir.path() / "none.txt");
        empty = fetcher.FetchText({});
        folder = fetcher.FetchText(dir.path());
        // Nothing completes before the frame loop takes the results.
        ASSERT_TRUE(test::WaitFor([&] {
            EXPECT_FALSE(found.Ready() && driver.loop.FrameCount() == 0);
            driver.RunFrames(1);
            return found.Ready() && missing.Ready() && empty.Ready() && folder.Ready();
        }));
    }
    EXPECT_EQ(found.Value().error, "");
    EXPECT_EQ(found.Value().text, "{\"zuoList\":[]}\r\n\xC3\xA4");
    EXPECT_NE(missing.Value().error.find("none.txt"), std::string::npos);
    EXPECT_NE(empty.Value().error, "");
    EXPECT_NE(folder.Value().error.find("folder"), std::string::npos);
}

#ifndef _WIN32
// A named pipe named like a recording is refused at once, so the fetches after it still complete.
TEST(ThreadFileFetcher, ANamedPipeDoesNotHoldUpTheFetchesAfterIt) {
    test::TempDir dir;
    const auto pipe = dir.path() / "recording_2024_03_07_10_11_12_123.mp4.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto real = dir.path() / "recording_2024_03_07_10_11_13_000.mp4.txt";
    std::ofstream(real, std::ios::binary) << "{}";
    TestFrameDriver driver;
    AsyncResult<FetchedText> first, second;
    ThreadFileFetcher fetcher(driver.loop);
    first = fetcher.FetchText(pipe);
    second = fetcher.FetchText(real);
    const bool done = test::WaitFor([&] {
        driver.RunFrames(1);
        return first.Ready() && second.Ready();
    });
    if (!done) {  // release the blocked read, or the fetcher's destructor would wait for ever
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    ASSERT_TRUE(done);
    EXPECT_NE(first.Value().error.find("named pipe"), std::string::npos) << first.Value().error;
    EXPECT_EQ(second.Value().text, "{}");
}
#endif

}  // namespace
}  // namespace footstation
