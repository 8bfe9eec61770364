// footctl record --video as a child process: both files under one base name, inspect's video
// lines, and a recording killed at a random moment that stays playable up to its last second.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "media/mp4_reader.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

namespace stdfs = std::filesystem;
using test::kFootctl;
using test::ShellQuote;

// Thanks to the error code, a folder that does not exist gives an empty list instead of an
// exception, and the caller's size check reports it. The order of the files is unspecified.
std::vector<stdfs::path> FilesIn(const stdfs::path& folder) {
    std::vector<stdfs::path> files;
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(folder, ec)) files.push_back(e.path());
    return files;
}

TEST(FootctlVideo, RecordsVideoAndDataUnderOneBaseName) {
    ASSERT_FALSE(kFootctl.empty());
    test::TempDir dir;
    // Standard error is dropped so that the output begins with the two paths. The odd camera size
    // is deliberate, see the size check below.
    const auto r = test::RunCommand(ShellQuote(kFootctl) + " record --video --camera test-pattern --camera-size 321x181 " +
                                    "--allow-silent-plate --duration 2 --left-port 0 --right-port 0 --data-root " + ShellQuote(dir.path().string()) +
                                    " 2>/dev/null");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string::size_type nl = r.output.find('\n');
    ASSERT_NE(nl, std::string::npos) << r.output;
    const stdfs::path video = r.output.substr(0, nl);
    // The second line, without its newline: in "a\nbc\n" nl is 1 and the next newline is at 4, so
    // the length is 4 - 1 - 1 = 2.
    const stdfs::path data = r.output.substr(nl + 1, r.output.find('\n', nl + 1) - nl - 1);
    EXPECT_EQ(video.parent_path(), dir.path() / "video");
    EXPECT_EQ(data, dir.path() / "yalidian" / (video.filename().string() + ".txt"));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(video.filename().string().rfind("recording_", 0), 0u);
    EXPECT_EQ(video.extension(), ".mp4");

    std::string error;
    const auto info = ReadVideoFileInfo(video.string(), error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->codec, "h264");
    // Asked for 321 x 181, the recording comes out with both sides lowered to the even number
    // below.
    EXPECT_EQ(info->width, 320);
    EXPECT_EQ(info->height, 180);
    EXPECT_NEAR(info->durationSeconds, 2.0, 0.3);
    // 2 s at about 30 frames per second, with room for a slow start or end.
    EXPECT_NEAR(static_cast<double>(info->frames), 60.0, 10.0);

    const auto inspect = test::RunCommand(ShellQuote(kFootctl) + " inspect " + ShellQuote(data.string()));
    ASSERT_EQ(inspect.exitCode, 0) << inspect.output;
    EXPECT_NE(inspect.output.find("  video       " + video.string()), std::string::npos) << inspect.output;
    EXPECT_NE(inspect.output.find("  size        320 x 180"), std::string::npos) << inspect.output;
    EXPECT_NE(inspect.output.find("  codec       h264"), std::string::npos) << inspect.output;
    EXPECT_NE(inspect.output.find("  frames      " + std::to_string(info->frames)), std::string::npos) << inspect.output;
}

TEST(FootctlVideo, RefusesWrongVideoOptions) {
    ASSERT_FALSE(kFootctl.empty());
    // A size without a height, a camera name that is not accepted, and a well-formed size without
    // --video.
    for (const char* options : {"--video --camera-size 12", "--video --camera usb0", "--camera-size 320x180"}) {
        const auto r = test::RunCommand(ShellQuote(kFootctl) + " record --duration 1 " + options + " 2>&1");
        EXPECT_EQ(r.exitCode, 2) << options << ": " << r.output;
    }
}

TEST(FootctlVideo, ARecordingKilledAtARandomMomentPlaysToWithinASecondOfTheKill) {
    ASSERT_FALSE(kFootctl.empty());
    test::TempDir dir;
    // Carries the child's standard error. The parent closes its own write end after the fork;
    // otherwise read would never report the end if the child died early.
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const std::string root = dir.path().string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(err[1], 2);
        ::close(err[0]);
        // Standard output is discarded, as nobody reads it here. execl returns only on failure,
        // and _exit then ends the child without running the test program's cleanup a second time.
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::execl(kFootctl.c_str(), kFootctl.c_str(), "record", "--video", "--allow-silent-plate", "--duration", "60", "--left-port", "0",
                "--right-port", "0", "--data-root", root.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(err[1]);
    // The recording has started when its first frame has gone to the writer.
    std::string said;
    char buffer[512];
    // A message may arrive split over several reads, so the search covers all the text so far. The
    // loop also ends when the child exits without saying it, and the assertion below then prints
    // what it did say.
    while (said.find("video recording started") == std::string::npos) {
        const ssize_t n = ::read(err[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    ASSERT_NE(said.find("video recording started"), std::string::npos) << said;
    const auto started = std::chrono::steady_clock::now();
    // The random moment: 1.5 to 6 s in.
    std::mt19937 random(std::random_device{}());
    // Far below the 60 s asked for, so the child is still recording when the signal comes.
    const auto wait = std::chrono::milliseconds(std::uniform_int_distribution<int>(1500, 6000)(random));
    std::this_thread::sleep_for(wait);
    // SIGKILL cannot be caught, so the child gets no chance to finish the file: what is read below
    // is what had been written by then.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    // Measured rather than taken from wait, because a sleep may last longer than asked.
    const double killedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(err[0]);
    // kill also succeeds on a child that has exited but was not yet waited for; this tells the two
    // apart.
    EXPECT_TRUE(WIFSIGNALED(status));

    const auto videos = FilesIn(dir.path() / "video");
    ASSERT_EQ(videos.size(), 1u);
    std::string error;
    const auto info = ReadVideoFileInfo(videos.front().string(), error);
    ASSERT_TRUE(info) << error;
    // Decoding the whole file shows that the frame count it reports is backed by frames that
    // really decode.
    int decoded = 0;
    ASSERT_TRUE(DecodeVideoFile(videos.front().string(), [&](const DecodedFrame&) { ++decoded; }, error)) << error;
    EXPECT_EQ(decoded, info->frames);
    std::printf("killed after %.2f s: the video plays %.2f s\n", killedAfter, info->durationSeconds);
    // Killed after 3.40 s, the video must play between 2.40 and 3.50 s. The upper margin is there
    // because the first frame came slightly before the test read the message and started its
    // clock.
    EXPECT_GE(info->durationSeconds, killedAfter - 1.0) << "killed after " << killedAfter << " s";
    EXPECT_LE(info->durationSeconds, killedAfter + 0.1) << "killed after " << killedAfter << " s";
}

}  // namespace
}  // namespace footstation
