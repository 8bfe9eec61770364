#include "platform/camera_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace footstation {
namespace {

// A camera whose images arrive when the test delivers them (a host that reads them back later).
class LateCamera final : public SceneCamera {
public:
    void RequestImage(int width, int height, ImageSink sink) override {
        pending.push_back({CameraImage::Allocate(width, height), std::move(sink)});
    }
    void DeliverAll() {
        auto now = std::move(pending);
        pending.clear();
        for (auto& p : now) p.sink(std::move(p.image));
    }
    struct Pending {
        CameraImage image;
        ImageSink sink;
    };
    std::vector<Pending> pending;
};

class CountingWriter final : public ImageSequenceWriter {
public:
    const std::string& Path() const override { return path_; }
    bool AddImage(CameraImage, std::int64_t timestampNs) override {
        stamps.push_back(timestampNs);
        return true;
    }
    AsyncResult<WriterOutcome> Finish() override { return {}; }
    std::vector<std::int64_t> stamps;

private:
    std::string path_ = "memory";
};

TEST(CameraInput, LateImagesKeepTheirFramesTimeAndNoneArriveAfterDisposal) {
    TestClock clock;
    LateCamera camera;
    auto writer = std::make_shared<CountingWriter>();
    auto input = std::make_unique<CameraInput>(writer, std::make_unique<RealtimeClock>(clock),
                                               std::vector<SceneCamera*>{&camera, nullptr});
    input->frameSkip = 2;
    for (int frame = 0; frame < 7; ++frame) {  // frames 1, 4 and 7 are asked for
        clock.Advance(0.01);
        input->FrameEnded();
        if (frame == 4) camera.DeliverAll();  // the first two, a frame or more late
    }
    EXPECT_EQ(input->FramesCounted(), 7);
    EXPECT_EQ(input->ImagesRequested(), 3);
    EXPECT_EQ(writer->stamps, (std::vector<std::int64_t>{10'000'000, 40'000'000}));

    input->Dispose();
    camera.DeliverAll();  // the third arrives after the stop: dropped
    input->FrameEnded();
    EXPECT_EQ(writer->stamps.size(), 2u);
    EXPECT_TRUE(camera.pending.empty());

    // A late delivery outliving the input itself is harmless too.
    auto second = std::make_unique<CameraInput>(writer, nullptr, std::vector<SceneCamera*>{&camera});
    second->FrameEnded();
    second.reset();
    camera.DeliverAll();
    EXPECT_EQ(writer->stamps.size(), 2u);
}

}  // namespace
}  // namespace footstation
