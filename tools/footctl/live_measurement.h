#pragma once
// The live measurement without a screen, as footctl monitor and footctl record run it: two plate
// links and the centre-of-pressure engine with headless screen elements on the real frame loop.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/frame_loop.h"
#include "footctl/command.h"
#include "measure/headless_live_scene.h"

namespace footctl {

// "a,b,,c" -> {"a", "b", "c"}.
inline std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        const auto comma = s.find(',', start);
        std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) out.push_back(std::move(part));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

struct LiveMeasurement {
    footstation::SteadyClock clock;
    footstation::FrameLoop loop{clock};
    footstation::HeadlessLiveScene scene;
    footstation::WeighingScale& left = scene.left;
    footstation::WeighingScale& right = scene.right;
    footstation::WeighingScaleCaptureUI& ui = scene.ui;
    footstation::RecordingSession& session = scene.session;

    ~LiveMeasurement() { loop.RemoveAll(); }

    // The options Open reads, besides the ports.
    static inline const std::vector<std::string> kLinkOptions = {"bind", "accept", "left-sender", "right-sender"};

    // Binds both plates (options --bind, --accept, --left-sender, --right-sender) and runs the
    // first frame. Prints the failure and returns false when a plate cannot be received.
    bool Open(const std::string& command, int leftPort, int rightPort, const Options& options) {
        left.port = leftPort;
        right.port = rightPort;
        left.expectedSender = options.ValueOr("left-sender", "");
        right.expectedSender = options.ValueOr("right-sender", "");
        left.oneDevicePerPlate = right.oneDevicePerPlate = !options.Has("any-plate-device");
        for (footstation::WeighingScale* l : {&left, &right}) {
            l->bindAddress = options.ValueOr("bind", "0.0.0.0");
            if (auto nets = options.Value("accept")) l->acceptedSenders = SplitCommas(*nets);
        }
        scene.AddTo(loop);
        loop.Tick();
        for (footstation::WeighingScale* l : {&left, &right}) {
            if (!l->error.empty()) {
                std::fprintf(stderr, "footctl %s: %s plate on port %d: %s\n", command.c_str(),
                             l == &left ? "left" : "right", l->port, l->error.c_str());
                return false;
            }
        }
        return true;
    }

    // Runs frames until the recorder has written the data file of the capture just stopped (it
    // writes off the frame loop and reports back through the loop).
    void WaitForDataFile() {
        while (ui.recorderState == footstation::RecorderState::Saving) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            loop.Tick();
        }
    }
};

}  // namespace footctl
