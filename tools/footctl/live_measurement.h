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
#include "platform/stop_signals.h"
#include "station/installation.h"
#include "station/record_start.h"

namespace footctl {

struct LiveMeasurement {
    footstation::SteadyClock clock;
    footstation::FrameLoop loop{clock};
    footstation::HeadlessLiveScene scene;
    footstation::WeighingScale& left = scene.left;
    footstation::WeighingScale& right = scene.right;
    footstation::WeighingScaleCaptureUI& ui = scene.ui;
    footstation::RecordingSession& session = scene.session;

    ~LiveMeasurement() { loop.RemoveAll(); }

    // The installation settings Open takes (station/installation.h), and every option it reads.
    static inline const std::vector<std::string_view> kInstallationOptions = {
        "left-port", "right-port", "accept", "left-sender", "right-sender", "plate-silence", "plate-devices"};
    static inline const std::vector<std::string> kLinkOptions = {"bind",        "left-port",    "right-port",   "accept",
                                                                 "left-sender", "right-sender", "plate-silence",
                                                                 "plate-devices"};
    // Their usage lines (--bind, footctl's own, sets both plates' local address).
    static std::string LinkUsage() {
        return "  --bind ADDRESS        Local address both plates are received on (default 0.0.0.0, all).\n" +
               footstation::InstallationUsage(kInstallationOptions);
    }

    // Binds both plates (the installation's ports, accepted and expected senders and plate
    // silence; --bind) and runs the first frame. Prints the failure and returns false when a plate
    // cannot be received.
    bool Open(const std::string& command, const footstation::Installation& installation, const Options& options) {
        left.port = installation.leftPlatePort;
        right.port = installation.rightPlatePort;
        left.expectedSender = installation.leftPlateSender;
        right.expectedSender = installation.rightPlateSender;
        left.oneDevicePerPlate = right.oneDevicePerPlate = installation.oneDevicePerPlate;
        for (footstation::WeighingScale* l : {&left, &right}) {
            l->bindAddress = options.ValueOr("bind", "0.0.0.0");
            l->acceptedSenders = installation.acceptedSenders;
        }
        ui.plateSilence = installation.plateSilence;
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

    // Runs frames until both plates send (the station's rule of a silent plate), for at most
    // `seconds`: what the rule for starting a recording says then.
    footstation::RecordStartCheck WaitForPlates(double seconds) {
        const double start = loop.RealtimeSinceStartup();
        auto check = [&] { return footstation::CheckRecordStart(ui.PlateSilent(true), ui.PlateSilent(false)); };
        while (check().verdict != footstation::RecordStart::Start && loop.RealtimeSinceStartup() - start < seconds &&
               !footstation::StopRequested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            loop.Tick();
        }
        return check();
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
