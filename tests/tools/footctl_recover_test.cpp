// A recording cut off by SIGKILL, as a crash or a power cut would cut it: the real footctl record
// receives real datagrams on loopback and is killed at random moments; footctl recover (or the
// next footctl record) then makes the data file from its journal.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "core/frame_loop.h"
#include "measure/headless_live_scene.h"
#include "storage/capture_journal.h"
#include "storage/data_file.h"
#include "support/footctl_child.h"
#include "support/run_command.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace footstation {
namespace {

namespace stdfs = std::filesystem;
using test::kFootctl;

#ifndef _WIN32

const std::string kLeft = test::PlateDatagram(220, 180, 95, 101);
const std::string kRight = test::PlateDatagram(60, 140, 333, 47);

// What the engine makes of the two datagrams in one fixed step (an engine of its own).
std::pair<WeighingScaleCapture, WeighingScaleCapture> EngineSamples() {
    TestFrameDriver driver;
    HeadlessLiveScene scene;
    for (WeighingScale* l : {&scene.left, &scene.right}) {
        l->port = 0;
        l->bindAddress = "127.0.0.1";
    }
    scene.AddTo(driver.loop);
    driver.RunFrames(1);
    test::LoopbackSender sender;
    sender.Send(scene.left.BoundPort(), kLeft);
    sender.Send(scene.right.BoundPort(), kRight);
    EXPECT_TRUE(test::WaitFor(
        [&] { return scene.left.weighingScaleQueue.Count() > 0 && scene.right.weighingScaleQueue.Count() > 0; }));
    scene.ui.isJilu = true;
    driver.RunFrames(1);
    driver.loop.RemoveAll();
    return {scene.ui.zuojiaoWeighingScaleList.at(0), scene.ui.youjiaoWeighingScaleList.at(0)};
}

// footctl record started with its standard error on a pipe, so the test has its pid and ports.
struct RecordingChild : test::FootctlChild {
    // `silentPlates`: no plate will send (it records at once, --allow-silent-plate).
    bool Start(const stdfs::path& root, const char* duration, bool silentPlates = false) {
        std::vector<std::string> args{"record",     "--left-port", "0",    "--right-port", "0",        "--bind",
                                      "127.0.0.1", "--duration",  duration, "--data-root", root.string()};
        if (silentPlates) args.push_back("--allow-silent-plate");
        return FootctlChild::Start(args);
    }
};

// Sends both plates their datagram every 5 ms until destroyed.
struct Plates {
    std::atomic<bool> stop{false};
    std::thread thread;
    Plates(int left, int right) {
        thread = std::thread([=, this] {
            test::LoopbackSender sender;
            while (!stop) {
                sender.Send(static_cast<std::uint16_t>(left), kLeft);
                sender.Send(static_cast<std::uint16_t>(right), kRight);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~Plates() {
        stop = true;
        thread.join();
    }
};

TEST(FootctlRecover, ARecordingKilledAtRandomMomentsIsRecoveredToTheSecondBeforeTheKill) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    const auto [wantLeft, wantRight] = EngineSamples();
    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<double> moment(0.4, 2.5);
    for (int run = 0; run < 3; ++run) {
        const double killAfter = moment(random);
        SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(killAfter) + " s");
        test::TempDir root;
        RecordingChild child;
        ASSERT_TRUE(child.Start(root.path(), "60")) << child.output;
        const auto started = std::chrono::steady_clock::now();
        {
            Plates plates(child.leftPort, child.rightPort);
            std::this_thread::sleep_for(std::chrono::duration<double>(killAfter));
            kill(child.pid, SIGKILL);
            EXPECT_EQ(child.Wait(), 128 + SIGKILL);
        }
        const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        // The killed recording left its journal and no data file; the last run lets the next
        // footctl record recover it at its start, the others footctl recover.
        const stdfs::path data = root.path() / "yalidian";
        std::vector<stdfs::path> journals;
        for (const auto& e : stdfs::directory_iterator(data)) journals.push_back(e.path());
        ASSERT_EQ(journals.size(), 1u);
        const std::string journalName = journals[0].filename().string();
        ASSERT_EQ(journalName.substr(journalName.size() - 8), ".journal");
        const std::string base = journalName.substr(0, journalName.size() - 8);
        const stdfs::path file = data / (base + ".txt");
        // Killed before the worker's first pass: a journal without samples, which recovery
        // removes (there is no video to keep either).
        const bool empty = stdfs::file_size(journals[0]) <= CaptureJournalFormat::kHeaderBytes;
        if (run < 2) {
            const test::CommandResult recover = test::RunCommand(
                test::ShellQuote(kFootctl) + " recover --data-root " + test::ShellQuote(root.path().string()));
            ASSERT_EQ(recover.exitCode, 0);
            EXPECT_EQ(recover.output, empty ? "" : file.string() + "\n");
        } else {
            RecordingChild next;
            ASSERT_TRUE(next.Start(root.path(), "0.1", true)) << next.output;
            EXPECT_EQ(next.Wait(), 0) << next.output;
            EXPECT_NE(next.output.find(empty ? "neither samples nor video frames" : "recovered "), std::string::npos)
                << next.output;
        }
        EXPECT_FALSE(stdfs::exists(journals[0]));
        if (empty) {
            EXPECT_FALSE(stdfs::exists(file));
            continue;
        }

        // Every sample up to at most a second before the kill, each what an undisturbed capture
        // of these datagrams takes (zeros for a foot only before its first datagram arrived: on
        // a busy machine one plate's may come a step after the other's), in the data file's
        // exact bytes.
        const RecordingRead read = ReadDataFile(file);
        const auto& zuo = read.zuoList.value();
        const auto& you = read.youList.value();
        ASSERT_EQ(zuo.size(), you.size());
        EXPECT_GE(static_cast<double>(zuo.size()), (ran - 1.0) * 50.0);
        EXPECT_LE(static_cast<double>(zuo.size()), ran * 50.0 + 2.0);
        Pressure1 undisturbed;
        bool seenLeft = false, seenRight = false;
        for (std::size_t i = 0; i < zuo.size(); ++i) {
            seenLeft = seenLeft || zuo[i] != WeighingScaleCapture{};
            seenRight = seenRight || you[i] != WeighingScaleCapture{};
            undisturbed.zuoList.push_back(seenLeft ? wantLeft : WeighingScaleCapture{});
            undisturbed.youList.push_back(seenRight ? wantRight : WeighingScaleCapture{});
        }
        // The worker writes the journal every half second, so a kill before its first pass
        // leaves a journal without samples (an empty recording: still within the second lost).
        // Half a second of samples without a foot's load, though, would be datagrams gone missing.
        EXPECT_TRUE((seenLeft && seenRight) || zuo.size() < 25) << zuo.size() << " samples";
        EXPECT_TRUE(test::ReadFile(file) == WriteDataFileText(undisturbed));
        for (std::size_t i = 0; i < zuo.size(); ++i)
            if (zuo[i] != undisturbed.zuoList[i] || you[i] != undisturbed.youList[i]) {
                ADD_FAILURE() << "sample " << i << " of " << zuo.size() << " differs: load " << zuo[i].sum << " / "
                              << you[i].sum << ", undisturbed " << undisturbed.zuoList[i].sum << " / "
                              << undisturbed.youList[i].sum;
                break;
            }
        const test::CommandResult inspect = test::RunCommand(test::ShellQuote(kFootctl) + " inspect " +
                                                             test::ShellQuote(file.string()));
        EXPECT_EQ(inspect.exitCode, 0) << inspect.output;
    }
}

TEST(FootctlRecover, SaysHowManyEntriesWereDamagedAndKeepsTheJournal) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir root;
    const stdfs::path data = root.path() / "yalidian";
    stdfs::create_directories(data);
    std::string bytes(CaptureJournalFormat::kMagic);
    for (int i = 0; i < 200; ++i) {
        const JournalEntry e = EncodeJournalEntry({1, 2, 3, 4, 5, 6, 7, 8, static_cast<float>(i)}, {});
        bytes.append(reinterpret_cast<const char*>(e.data()), e.size());
    }
    for (int entry : {49, 50, 51}) bytes[CaptureJournalFormat::kHeaderBytes + entry * CaptureJournalFormat::kEntryBytes + 3] ^= 1;
    {
        std::FILE* f = std::fopen((data / "r.mp4.journal").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const test::CommandResult r = test::RunCommand(test::ShellQuote(kFootctl) + " recover --data-root " +
                                                   test::ShellQuote(root.path().string()) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("3 damaged entries skipped in 1 journal(s)"), std::string::npos) << r.output;
    // Every slot kept, the damaged ones with the last good values and marked as damaged.
    const RecordingRead read = ReadDataFile(data / "r.mp4.txt");
    ASSERT_EQ(read.zuoList->size(), 200u);
    EXPECT_EQ((*read.zuoList)[51].textureY, 48.0f);
    EXPECT_EQ((*read.zuoList)[52].textureY, 52.0f);
    EXPECT_NE(test::ReadFile(data / "r.mp4.silent").find("left 49 52 damaged\n"), std::string::npos);
    EXPECT_EQ(stdfs::file_size(data / "r.mp4.journal.damaged"), bytes.size());
}

TEST(FootctlInspect, ASplitOfLoadsTooLargeForAFloatIsShownAsADash) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const stdfs::path file = dir.path() / "huge.mp4.txt";
    Pressure1 huge;
    huge.zuoList = {{0, 0, 3e38f, 0, 0, 0, 0, 0, 0}, {0, 0, 3e38f, 0, 0, 0, 0, 0, 0}};
    huge.youList = huge.zuoList;
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string text = WriteDataFileText(huge);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    const test::CommandResult r = test::RunCommand(test::ShellQuote(kFootctl) + " inspect " + test::ShellQuote(file.string()));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("split       -"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("-2147483648"), std::string::npos) << r.output;
}

#endif

}  // namespace
}  // namespace footstation
