// footctl record with both mats, fed by footctl simulate over loopback: every mat frame of the
// recording kept beside its data file (30 a second from each mat), footctl inspect's measures of
// them, and a recording killed mid-way whose mat frames footctl recover keeps to within a second
// of the kill.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "storage/data_file.h"
#include "storage/mat_frames.h"
#include "support/footctl_child.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

namespace stdfs = std::filesystem;
using test::kFootctl;

#ifndef _WIN32

// Starts footctl record on free ports and learns which ones it got. Port 0 lets the system choose,
// so tests running side by side do not collide, and the chosen mat ports are read from the line
// the child prints.
struct MatRecording : test::FootctlChild {
    int leftMat = 0, rightMat = 0;
    bool Start(const stdfs::path& root, const char* duration) {
        if (!FootctlChild::Start({"record", "--left-port", "0", "--right-port", "0", "--mat-port", "0", "--mat2-port", "0",
                                  "--bind", "127.0.0.1", "--duration", duration, "--data-root", root.string()}))
            return false;
        const auto at = output.find("receiving the mats at ports ");
        // Both numbers must be read: a count below 2 means the line has another form, and Start
        // fails.
        return at != std::string::npos &&
               std::sscanf(output.c_str() + at, "receiving the mats at ports %d (left) and %d (right)", &leftMat, &rightMat) == 2;
    }
};

// footctl simulate feeding both plates and both mats for `seconds`, in the background.
struct Simulator {
    // Runs the command on a thread that the destructor joins, so leaving the enclosing block waits
    // until the simulator has ended. The thread writes to status through this, so the object must
    // stay where it was built.
    std::thread thread;
    int status = -1;
    Simulator(const MatRecording& r, double seconds) {
        const std::string command = test::ShellQuote(kFootctl) + " simulate --duration " + std::to_string(seconds) +
                                    " --left 127.0.0.1:" + std::to_string(r.leftPort) + " --right 127.0.0.1:" +
                                    std::to_string(r.rightPort) + " --mat 127.0.0.1:" + std::to_string(r.leftMat) +
                                    ",127.0.0.1:" + std::to_string(r.rightMat) + " > /dev/null 2>&1";
        // The command is captured by value, since the constructor's local is gone while the thread
        // still runs.
        thread = std::thread([this, command] { status = std::system(command.c_str()); });
    }
    ~Simulator() { thread.join(); }
};

// Finds the file by its ending, because the recording's name depends on the clock. The result is
// empty when nothing matches; with several matches the last one met wins, so it suits folders with
// one such file. ".mat" does not match a name that ends in ".mat-journal".
stdfs::path OnlyFile(const stdfs::path& folder, const std::string& ending) {
    stdfs::path found;
    for (const auto& e : stdfs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) found = e.path();
    }
    return found;
}

TEST(FootctlMatRecord, KeepsThirtyFramesASecondOfEachMatAndInspectMeasuresThem) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir root;
    MatRecording child;
    ASSERT_TRUE(child.Start(root.path(), "3")) << child.output;
    {
        // The simulator's 4 s outlast the recording's 3 s, so frames keep arriving until the
        // recorder stops by itself.
        Simulator simulator(child, 4.0);
        EXPECT_EQ(child.Wait(), 0) << child.output;
    }
    const stdfs::path data = root.path() / "yalidian";
    const stdfs::path mat = OnlyFile(data, ".mat");
    ASSERT_FALSE(mat.empty()) << child.output;
    const MatFramesContents read = ReadMatFrames(mat);
    ASSERT_TRUE(read.valid) << read.error;
    EXPECT_EQ(read.damagedFrames, 0u);
    const RecordingRead samples = ReadDataFile(OnlyFile(data, ".txt"));
    // The length comes from the samples kept, not from the 3 s asked for, so a late start does not
    // distort the rate. For example, 150 samples are 3 s.
    const double seconds = static_cast<double>(samples.zuoList->size()) / 50.0;
    for (int m = 0; m < 2; ++m) {
        std::size_t frames = 0;
        for (const MatFrame& f : read.frames) {
            if (f.mat != m) continue;
            ++frames;
            // A frame may lie before the recording's zero by less than 20 ms, the time between two
            // samples.
            EXPECT_GT(f.timeUs, -20'000);
            EXPECT_LE(f.timeUs, static_cast<std::int64_t>(seconds * 1e6));
        }
        // For 3 s this allows about 90 frames, 4.5 more or fewer.
        EXPECT_NEAR(static_cast<double>(frames) / seconds, 30.0, 1.5) << "mat " << m << ": " << frames << " frames in " << seconds << " s";
    }
    const test::CommandResult inspect = test::RunCommand(test::ShellQuote(kFootctl) + " inspect --json " +
                                                         test::ShellQuote(OnlyFile(data, ".txt").string()));
    ASSERT_EQ(inspect.exitCode, 0) << inspect.output;
    // inspect has to count exactly the frames that were read from the file here, both mats
    // together.
    EXPECT_NE(inspect.output.find("\"mat\":{\"frames\":" + std::to_string(read.frames.size())), std::string::npos) << inspect.output;
    EXPECT_NE(inspect.output.find("\"left\":{\"frames\":"), std::string::npos) << inspect.output;
    EXPECT_NE(inspect.output.find("\"contactAreaCm2\":"), std::string::npos) << inspect.output;
}

TEST(FootctlMatRecord, AKilledRecordingKeepsItsMatFramesToWithinASecondOfTheKill) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir root;
    MatRecording child;
    ASSERT_TRUE(child.Start(root.path(), "60")) << child.output;
    const auto started = std::chrono::steady_clock::now();
    {
        // The simulator runs for 3 s and the kill comes after 2.5 s, so frames are still arriving
        // when the recorder dies.
        Simulator simulator(child, 3.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        // SIGKILL cannot be caught, so the recorder gets no chance to finish its files; what
        // survives is what it had already written.
        kill(child.pid, SIGKILL);
        EXPECT_EQ(child.Wait(), 128 + SIGKILL);
    }
    // Taken after the block has joined the simulator, so it covers the simulator's whole run of
    // about 3 s and not just the time up to the kill.
    const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const stdfs::path data = root.path() / "yalidian";
    // The journal is what the killed recorder leaves behind. recover turns it into a .mat file,
    // after which the journal must be gone.
    ASSERT_FALSE(OnlyFile(data, ".mat-journal").empty());
    const test::CommandResult recover =
        test::RunCommand(test::ShellQuote(kFootctl) + " recover --data-root " + test::ShellQuote(root.path().string()) + " 2>&1");
    ASSERT_EQ(recover.exitCode, 0) << recover.output;
    EXPECT_NE(recover.output.find("mat frames of"), std::string::npos) << recover.output;
    EXPECT_TRUE(OnlyFile(data, ".mat-journal").empty());
    const MatFramesContents read = ReadMatFrames(OnlyFile(data, ".mat"));
    ASSERT_TRUE(read.valid) << read.error;
    ASSERT_FALSE(read.frames.empty());
    // One second is the loss allowed, and the other 0.5 s covers the simulator's run after the
    // kill. With ran at 3.0 the last frame must lie at 1.5 s or later, one second before the kill
    // at 2.5 s.
    EXPECT_GE(static_cast<double>(read.frames.back().timeUs) / 1e6, ran - 1.0 - 0.5) << read.frames.size() << " frames";
    EXPECT_EQ(read.droppedBytes, 0u);
}

#endif

}  // namespace
}  // namespace footstation
