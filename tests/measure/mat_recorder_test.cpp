// The mats' frames kept with a recording, on the test clock: real mat datagrams on loopback, the
// live capture started and stopped as the video capture does, and the recording's mat file read
// back. Every frame from a step before the first sample to the last sample is kept, with its time
// from the first sample; the frames before and after are not.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "links/udp_manager.h"
#include "measure/headless_live_scene.h"
#include "measure/mat_recorder.h"
#include "recordings/utility.h"
#include "storage/mat_frames.h"
#include "support/storage_scope.h"
#include "support/test_support.h"

namespace footstation {
namespace {

// A frame whose first cell holds `number` and every other cell 10.
std::string NumberedMatDatagram(int number) {
    std::string d(1, '\0');
    for (int r = 0; r < 32; ++r) {
        d += static_cast<char>(0x5A);
        d += static_cast<char>(r);
        for (int c = 0; c < 32; ++c) d += static_cast<char>(r == 0 && c == 0 ? number : 10);
    }
    d.resize(1 + 1120, '\0');
    return d;
}

TEST(MatRecorder, KeepsEveryFrameOfTheRecordingWithItsTimeFromTheFirstSample) {
    test::StorageScope storage;
    TestFrameDriver driver;
    HeadlessLiveScene scene;
    scene.session.clock = &storage.clock;
    UDPManager mats[2];
    for (WeighingScale* l : {&scene.left, &scene.right}) {
        l->port = 0;
        l->bindAddress = "127.0.0.1";
    }
    MatRecorder recorder;
    for (UDPManager& m : mats) {
        m.port = 0;
        m.ip = "127.0.0.1";
        driver.loop.Add(m);
    }
    scene.AddTo(driver.loop);
    recorder.leftMat = &mats[0];
    recorder.rightMat = &mats[1];
    recorder.capture = &scene.ui;
    driver.loop.Add(recorder);
    driver.RunFrames(1, 0.01);
    ASSERT_TRUE(mats[0].error.empty() && mats[1].error.empty());

    test::LoopbackSender sender;
    std::uint64_t sent[2] = {0, 0};
    struct Sent {
        int mat, number;
        std::int64_t atNs;
    };
    std::vector<Sent> log;
    const auto send = [&](int mat, int number) {
        sender.Send(mats[mat].BoundPort(), NumberedMatDatagram(number));
        ++sent[mat];
        if (!test::WaitFor([&] { return mats[mat].FrameCount() == sent[mat]; })) throw std::runtime_error("a mat frame did not arrive");
        log.push_back({mat, number, driver.clock.NowNs()});
    };
    driver.RunFrames(3, 0.01);
    send(0, 1);  // long before the recording
    driver.RunFrames(5, 0.01);
    Utility::GetPath(scene.session, ".mp4");
    const std::string base = scene.session.baseName;
    scene.session.On_Start_Capture.Raise();
    send(1, 2);  // before the first sample, within its step
    driver.RunFrames(1, 0.01);
    int number = 3;
    for (int i = 0; i < 40; ++i) {  // 1.2 s of frames, 30 a second from each mat
        driver.RunFrames(3, 0.01);
        send(i % 2, number++);
        send((i + 1) % 2, number++);
    }
    driver.RunFrames(1, 0.01);
    scene.session.On_Stop_Capture.Raise();
    driver.RunFrames(1, 0.01);
    send(0, 99);  // after the recording
    driver.RunFrames(3, 0.01);
    ASSERT_TRUE(recorder.writer.Wait()) << recorder.writer.LastError();

    const MatFramesContents read = ReadMatFrames(MatFramesPath(base));
    ASSERT_TRUE(read.valid) << read.error;
    const std::int64_t firstNs = scene.ui.captureFirstStepNs;
    std::vector<Sent> want;
    for (const Sent& s : log)
        if (s.number != 1 && s.number != 99) want.push_back(s);
    // In the order they arrived; of one moment, the left mat's first.
    std::stable_sort(want.begin(), want.end(), [](const Sent& a, const Sent& b) { return a.atNs != b.atNs ? a.atNs < b.atNs : a.mat < b.mat; });
    ASSERT_EQ(read.frames.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(want[i].number));
        EXPECT_EQ(read.frames[i].cells[0], want[i].number);
        EXPECT_EQ(read.frames[i].mat, want[i].mat);
        EXPECT_EQ(read.frames[i].timeUs, (want[i].atNs - firstNs) / 1000);
    }
    EXPECT_LT(read.frames.front().timeUs, 0);  // in the step before the first sample
    EXPECT_EQ(recorder.FramesKept(), want.size());
}

}  // namespace
}  // namespace footstation
