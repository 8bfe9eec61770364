// footctl record and inspect as a user runs them: the real program receives real datagrams on
// loopback, writes a data file, and inspect reads it back.

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/frame_loop.h"
#include "measure/headless_live_scene.h"
#include "storage/data_file.h"
#include "support/footctl_child.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using test::kFootctl;

// All eight readings differ, so swapped plates or corners would change the samples.
const std::string kLeft = test::PlateDatagram(120, 80, 95, 101);
const std::string kRight = test::PlateDatagram(60, 140, 33, 47);

// The samples the engine makes of the two datagrams: one fixed step of an engine of its own.
std::pair<WeighingScaleCapture, WeighingScaleCapture> EngineSamples() {
    TestFrameDriver driver;
    HeadlessLiveScene scene;
    WeighingScale &left = scene.left, &right = scene.right;
    WeighingScaleCaptureUI& ui = scene.ui;
    for (WeighingScale* l : {&left, &right}) {
        l->port = 0;
        l->bindAddress = "127.0.0.1";
    }
    scene.AddTo(driver.loop);
    // The links need one frame in the loop before BoundPort() is asked for the ports to send to.
    driver.RunFrames(1);
    test::LoopbackSender sender;
    sender.Send(left.BoundPort(), kLeft);
    sender.Send(right.BoundPort(), kRight);
    // Recording is switched on only after both queues hold a datagram. Otherwise the single
    // recorded step could miss one, and a sample of zeros would become the expected value.
    EXPECT_TRUE(test::WaitFor([&] { return left.weighingScaleQueue.Count() > 0 && right.weighingScaleQueue.Count() > 0; }));
    ui.isJilu = true;
    driver.RunFrames(1);
    // The scene is declared after the driver and is therefore destroyed first, so its parts are
    // taken out of the loop before that. The lists stay readable for the return below.
    driver.loop.RemoveAll();
    return {ui.zuojiaoWeighingScaleList.at(0), ui.youjiaoWeighingScaleList.at(0)};
}

// A JSON number member of footctl inspect --json's object, e.g. "\"left\":" after `after`.
double JsonMember(const std::string& json, const std::string& after, const std::string& member) {
    // The search for the member starts at the marker, because names such as left occur in more
    // than one object. If the marker is not found, the second search starts at npos and finds
    // nothing either, and the result is -1.
    const auto at = json.find(after);
    const auto m = json.find("\"" + member + "\":", at);
    if (at == std::string::npos || m == std::string::npos) return -1;
    // The 3 covers the two quotes and the colon: for left, the text before the number is 4 + 3 = 7
    // characters long. There must be no space after the colon, as from_chars does not skip any.
    const char* p = json.data() + m + member.size() + 3;
    double value = -1;
    // When there is no number here, such as null, from_chars leaves value alone and -1 is
    // returned. No count or mean load in these tests can be -1.
    std::from_chars(p, json.data() + json.size(), value);
    return value;
}

TEST(FootctlRecord, RecordsWhatTheEngineMakesOfTheDatagramsAndInspectReadsItBack) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir root;
    const std::string command = test::ShellQuote(kFootctl) + " record --left-port 0 --right-port 0 --bind 127.0.0.1" +
                                " --duration 1.5 --data-root " + test::ShellQuote(root.path().string()) + " 2>&1";
    std::FILE* pipe = test::OpenPipe(command);
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[4096];
    int leftPort = 0, rightPort = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        output += line;
        // The port line may start with other text, so the scan begins where the known words do.
        const char* ports = std::strstr(line, "plates on ports ");
        if (ports && std::sscanf(ports, "plates on ports %d (left) and %d (right)", &leftPort, &rightPort) == 2) break;
    }
    ASSERT_GT(leftPort, 0) << output;

    // A pair of datagrams every 5 ms is about four for each 20 ms sample, so one lost or late
    // datagram does not leave a sample without data. The thread sends until footctl has closed its
    // output, so that the plates do not fall silent during the recording.
    std::atomic<bool> stop{false};
    std::thread plates([&] {
        test::LoopbackSender sender;
        while (!stop) {
            sender.Send(static_cast<std::uint16_t>(leftPort), kLeft);
            sender.Send(static_cast<std::uint16_t>(rightPort), kRight);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    while (std::fgets(line, sizeof line, pipe)) output += line;
    // The thread is stopped and joined before the next ASSERT. A failed ASSERT returns from the
    // test, and destroying a thread that is still joinable ends the whole program.
    stop = true;
    plates.join();
    ASSERT_EQ(test::ClosePipe(pipe), 0) << output;

    // The path printed is the data file in the data folder, named as a video recording's.
    std::string path;
    for (const std::string& l : test::OutputLines(output))
        if (l.rfind(root.path().string(), 0) == 0) path = l;
    ASSERT_FALSE(path.empty()) << output;
    const std::filesystem::path file(path);
    EXPECT_EQ(file.parent_path(), root.path() / "yalidian");
    EXPECT_EQ(file.filename().string().rfind("recording_", 0), 0u);
    EXPECT_EQ(file.filename().string().substr(file.filename().string().size() - 8), ".mp4.txt");

    // About 75 samples (1.5 s at 50 a second); every one is the engine's value of the datagrams,
    // or the initial zeros before the first datagram arrived.
    const RecordingRead read = ReadDataFile(file);
    const auto& zuo = read.zuoList.value();
    const auto& you = read.youList.value();
    ASSERT_EQ(zuo.size(), you.size());
    EXPECT_NEAR(static_cast<double>(zuo.size()), 75.0, 5.0);
    const auto [wantLeft, wantRight] = EngineSamples();
    // If the expected sample were all zeros, the loop below would accept a recording that never
    // received a datagram.
    ASSERT_NE(wantLeft, WeighingScaleCapture{});
    // The last sample must be the real one, as zeros are allowed only for the time before the
    // first datagram.
    EXPECT_EQ(zuo.back(), wantLeft);
    EXPECT_EQ(you.back(), wantRight);
    // The sums are kept in double and added in file order. The means are compared with inspect's
    // for exact equality further down, and another order or a float sum could differ in the last
    // digits.
    double leftTotal = 0, rightTotal = 0;
    for (std::size_t i = 0; i < zuo.size(); ++i) {
        EXPECT_TRUE(zuo[i] == wantLeft || zuo[i] == WeighingScaleCapture{}) << i;
        EXPECT_TRUE(you[i] == wantRight || you[i] == WeighingScaleCapture{}) << i;
        leftTotal += zuo[i].sum;
        rightTotal += you[i].sum;
    }

    // Python's json module reads the file too.
    const test::CommandResult python = test::RunCommand(
        "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(len(d[\"zuoList\"]), len(d[\"youList\"]))' " +
        test::ShellQuote(path) + " 2>&1");
    EXPECT_EQ(python.exitCode, 0) << python.output;
    EXPECT_EQ(python.output, std::to_string(zuo.size()) + " " + std::to_string(you.size()) + "\n");

    // inspect: the same counts and means, exactly.
    const test::CommandResult inspect = test::RunCommand(test::ShellQuote(kFootctl) + " inspect --json " + test::ShellQuote(path));
    ASSERT_EQ(inspect.exitCode, 0) << inspect.output;
    // The marker picks the object: left and right appear under both samples and meanLoad, and
    // without it the first match would be read for both.
    EXPECT_EQ(JsonMember(inspect.output, "\"samples\"", "left"), static_cast<double>(zuo.size())) << inspect.output;
    EXPECT_EQ(JsonMember(inspect.output, "\"samples\"", "right"), static_cast<double>(you.size()));
    EXPECT_EQ(JsonMember(inspect.output, "{", "lastIndex"), static_cast<double>(zuo.size() - 1));
    EXPECT_EQ(JsonMember(inspect.output, "\"meanLoad\"", "left"), leftTotal / static_cast<double>(zuo.size()));
    EXPECT_EQ(JsonMember(inspect.output, "\"meanLoad\"", "right"), rightTotal / static_cast<double>(you.size()));
    const test::CommandResult text = test::RunCommand(test::ShellQuote(kFootctl) + " inspect " + test::ShellQuote(path));
    EXPECT_NE(text.output.find("samples     left " + std::to_string(zuo.size())), std::string::npos) << text.output;
}

TEST(FootctlRecord, RefusesACaptureLongerThanADataFileHolds) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir root;
    // 86401 is one second over the limit, so the command must fail at once on its arguments, with
    // code 2. The missing data folder shows that it stopped before preparing a recording.
    const test::CommandResult r = test::RunCommand(test::ShellQuote(kFootctl) + " record --duration 86401 --data-root " +
                                                   test::ShellQuote(root.path().string()) + " 2>&1");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("at most 86400 seconds"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(root.path() / "yalidian"));
}

TEST(FootctlInspect, SaysWhatIsWrongWithAFile) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const auto file = dir.path() / "broken.txt";
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // 1e39 is a valid JSON number and fits a double, but the largest float is about 3.4e38. The
    // reader must refuse it and name the list, the index and the member, instead of storing
    // infinity.
    std::fputs("{\"zuoList\":[{\"sum\":1e39}]}\n", f);
    std::fclose(f);
    const test::CommandResult r = test::RunCommand(test::ShellQuote(kFootctl) + " inspect " + test::ShellQuote(file.string()) + " 2>&1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("does not fit a 32-bit float at zuoList[0].sum"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace footstation

#ifndef _WIN32  // footctl as a child with its standard error on a pipe (support/footctl_child.h)
namespace footstation {
namespace {

// Only the left plate sends, every 5 ms, while it lives.
struct LeftPlateOnly {
    // The flag is declared before the thread, so it is ready when the thread starts. The thread
    // uses it through this, so the object must stay where it was built.
    std::atomic<bool> stop{false};
    std::thread thread;
    explicit LeftPlateOnly(int port) {
        thread = std::thread([this, port] {
            test::LoopbackSender sender;
            while (!stop) {
                sender.Send(static_cast<std::uint16_t>(port), kLeft);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // The flag has to be set before join, which would otherwise wait forever. As this is a
    // destructor, the thread also ends when a failed ASSERT leaves the test early.
    ~LeftPlateOnly() {
        stop = true;
        thread.join();
    }
};

// With the error_code forms a folder that does not exist gives the end iterator and a count of 0
// instead of an exception. A refused recording may not have made the folder at all.
std::size_t FilesUnder(const std::filesystem::path& folder) {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); it != std::filesystem::recursive_directory_iterator();
         it.increment(ec))
        n += it->is_regular_file() ? 1 : 0;
    return n;
}

// The station's rule for starting a recording, as footctl keeps it: a silent plate is named and
// nothing is recorded, unless the operator allows it.
TEST(FootctlRecord, ASilentPlateIsRefusedByNameUnlessAllowed) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "--allow-silent-plate" : "refused");
        test::TempDir root;
        test::FootctlChild child;
        std::vector<std::string> args{"record", "--left-port", "0",        "--right-port", "0",
                                      "--bind",  "127.0.0.1",   "--duration", "0.5",        "--data-root",
                                      root.path().string()};
        if (allow) args.push_back("--allow-silent-plate");
        // Start must come first, because child.leftPort is used to aim the plate's datagrams.
        ASSERT_TRUE(child.Start(args)) << child.output;
        LeftPlateOnly left(child.leftPort);
        const int exitCode = child.Wait();
        if (!allow) {
            EXPECT_EQ(exitCode, 1) << child.output;
            EXPECT_NE(child.output.find("footctl record: no data from the right plate: its samples would keep the last values; "
                                        "nothing recorded"),
                      std::string::npos)
                << child.output;
            // All files are counted, whatever their extension, so a leftover journal would fail
            // this as well as a data file.
            EXPECT_EQ(FilesUnder(root.path() / "yalidian"), 0u) << child.output;
        } else {
            EXPECT_EQ(exitCode, 0) << child.output;
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::directory_iterator(root.path() / "yalidian"))
                if (e.path().extension() == ".txt") files.push_back(e.path());
            // Only .txt files are collected, so other files beside the recording do not disturb
            // the count of one.
            ASSERT_EQ(files.size(), 1u) << child.output;
            const RecordingRead read = ReadDataFile(files[0]);
            EXPECT_EQ(read.youList.value().back(), WeighingScaleCapture{});  // the silent plate's samples
        }
    }
}

}  // namespace
}  // namespace footstation
#endif
