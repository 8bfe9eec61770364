// The asynchronous file fetch: real files, results handed over on the frame loop.

#include "platform/file_fetch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/frame_loop.h"
#include "support/test_support.h"

namespace fs {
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

}  // namespace
}  // namespace fs
