// footctl record: the live measurement and one capture without a screen. Receives both plates,
// runs the centre-of-pressure engine and the recorder on the real frame loop, names the recording
// as a video recording would be named, raises the capture channels itself around the capture and
// writes the data file into the data folder. Prints the data file's path on standard output (and
// everything else on standard error), so that scripts can take it.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/frame_loop.h"
#include "footctl/command.h"
#include "footctl/live_measurement.h"
#include "footctl/video_recording.h"
#include "platform/folders.h"
#include "platform/stop_signals.h"
#include "storage/data_file.h"
#include "links/udp_manager.h"
#include "measure/mat_recorder.h"
#include "storage/mat_frames.h"
#include "recordings/my_capture.h"
#include "station/startup.h"
#include "storage/storage_layout.h"
#include "recordings/utility.h"
#include "footctl/trial_options.h"

namespace footctl {
namespace {

const char* kUsageHead =
    "usage: footctl record --duration SECONDS [--left-port P] [--right-port P] [--bind ADDRESS]\n"
    "                      [--accept NETS] [--left-sender A] [--right-sender A] [--data-root DIR]\n"
    "                      [--plate-silence SECONDS] [--plate-devices one|any] [--allow-silent-plate]\n"
    "                      [--video [--camera test-pattern] [--camera-size WxH]]\n"
    "                      [--subject ID] [--vision open|closed] [--surface firm|foam] [--stance TEXT]\n"
    "                      [--note TEXT] [--mat-port P] [--mat2-port P] [--catalogue URL]\n"
    "                      [--station-id ID]\n"
    "\n"
    "Receives the two foot plates and records one capture of SECONDS, one sample per foot and fixed\n"
    "step (0.02 s, so 50 samples a second), as the station records the data of a video recording.\n"
    "It starts once both plates send, as the station's Record does: a plate still silent after 5 s\n"
    "is named and nothing is recorded (exit 1), since its samples would keep its last values; with\n"
    "--allow-silent-plate it starts at once and records silent plates all the same (a video alone,\n"
    "with --video and no plate).\n"
    "The recording is named like a video recording (recording_<local time>.mp4) and its data file,\n"
    "<name>.txt, goes into the data folder (the data root's \"yalidian\" folder, created when\n"
    "missing). Prints the data file's path on standard output; Ctrl-C, SIGTERM and SIGHUP (the\n"
    "terminal closed) end the capture early and still write the file. While it records, the samples\n"
    "are journalled beside the data file, so a crash or a kill loses at most the last second: the\n"
    "next footctl record (or footctl recover, or the station) turns what a killed recording left into\n"
    "its data file.\n"
    "\n"
    "  --duration SECONDS  length of the capture (required; at most 86400, a day)\n"
    "  --allow-silent-plate  record even when a plate sends nothing\n";
const char* kUsageTail =
    "  --video             record the video too, as the station does: the test-pattern camera into\n"
    "                      <name> in the video folder (H.264 MP4), the data from its first frame to\n"
    "                      its last; prints the video's path, then the data file's\n"
    "  --camera NAME       the camera to film with; only test-pattern here\n"
    "  --camera-size WxH   the picture size asked of the camera (default 900x460)\n"
    "  --subject ID        the subject who stands (an ID not in the catalogue yet is added with the\n"
    "                      ID alone); the trial goes into the data root's catalogue with its condition:\n"
    "  --vision open|closed, --surface firm|foam, --stance TEXT (feet together, feet apart, tandem,\n"
    "                      single leg left, single leg right, or other text), --note TEXT\n"
    "                      The plates' calibration in effect (footctl calibrate) is kept with the\n"
    "                      recording, in its data file's side file <name>.txt.meta\n"
    "  --mat-port P, --mat2-port P\n"
    "                      also receive the left (first) and the right (second) pressure mat on\n"
    "                      these UDP ports (the station's are 1014 and 1016; 0: any free port) and\n"
    "                      keep every frame of the recording in <name>.mat beside the data file\n";
const char* kUsageExit =
    "\n"
    "Exit status: 0 when the data file was written at its own path, 1 when a plate was silent (and\n"
    "nothing was written), when it had to go elsewhere (its path is printed all the same) or could\n"
    "not be written, 2 for a usage error.";

Command MakeCommand();
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("record");
    std::vector<std::string> valueOptions = LiveMeasurement::kLinkOptions;
    valueOptions.insert(valueOptions.end(), {"duration", "data-root", "camera", "camera-size", "mat-port", "mat2-port"});
    valueOptions.insert(valueOptions.end(), kTrialOptions.begin(), kTrialOptions.end());
    valueOptions.insert(valueOptions.end(), kCatalogueOptions.begin(), kCatalogueOptions.end());
    Options o(args, valueOptions, {"video", "allow-silent-plate"});
    if (!o.ok()) return UsageError(self, o.error());
    if (const auto error = ReadCatalogueOptions(o)) return UsageError(self, *error);
    if (!o.Positional().empty()) return UsageError(self, "unexpected argument " + o.Positional().front());
    footstation::Installation installation;
    std::vector<std::string_view> settings = LiveMeasurement::kInstallationOptions;
    settings.insert(settings.end(), {"data-root", "mat-port", "mat2-port"});
    if (const auto error = ReadInstallation(o, settings, installation)) return UsageError(self, *error);
    const double duration = o.Number("duration", -1.0);
    if (!o.ok()) return UsageError(self, o.error());
    if (!o.Has("duration") || !(duration > 0)) return UsageError(self, "--duration takes a number of seconds above 0");
    // A data file holds at most a day of samples (50 a second): the station never writes one its
    // own reader refuses.
    const double longest = static_cast<double>(footstation::DataFileLimits{}.maxSamplesPerList) / 50.0;
    if (duration > longest)
        return UsageError(self, "--duration may be at most " + std::to_string(static_cast<long long>(longest)) +
                                    " seconds (24 hours), the most a data file holds");
    VideoOptions video;
    if (const auto error = ReadVideoOptions(o, video)) return UsageError(self, *error);
    footstation::TrialCondition condition;
    if (const auto error = ReadTrialCondition(o, condition)) return UsageError(self, *error);

    const std::filesystem::path dataFolder = footstation::StorageLayout::DataFolder();
    if (dataFolder.empty()) {
        std::fprintf(stderr, "footctl record: there is no data root; give one with --data-root\n");
        return 1;
    }
    // As the video capture does at start-up: the data folder must be there.
    std::error_code folderError;
    std::filesystem::create_directories(dataFolder, folderError);
    if (folderError)
        std::fprintf(stderr, "footctl record: cannot create %s: %s\n", footstation::PathToUtf8(dataFolder).c_str(),
                     folderError.message().c_str());
    // The station's start-up: what interrupted writes and an earlier crash left behind.
    if (const std::size_t n = footstation::RemoveInterruptedWrites())
        std::fprintf(stderr, "removed %zu temporary files left by an interrupted write\n", n);
    footstation::RecoverCutOffRecordings();
    CompleteCutOffTrials("record");

    LiveMeasurement live;
    // The mats, when asked: their frames are kept beside the data file.
    footstation::UDPManager mats[2];
    footstation::MatRecorder matRecorder;
    const bool withMats = o.Has("mat-port") || o.Has("mat2-port");
    if (withMats) {
        const char* names[2] = {"mat-port", "mat2-port"};
        for (int m = 0; m < 2; ++m) {
            if (!o.Has(names[m])) continue;
            mats[m].port = m == 0 ? installation.matPort : installation.mat2Port;
            mats[m].ip = o.ValueOr("bind", "0.0.0.0");
            mats[m].acceptedSenders = installation.acceptedSenders;
            live.loop.Add(mats[m]);
        }
        matRecorder.leftMat = o.Has("mat-port") ? &mats[0] : nullptr;
        matRecorder.rightMat = o.Has("mat2-port") ? &mats[1] : nullptr;
        matRecorder.capture = &live.ui;
        live.loop.Add(matRecorder);
    }
    if (!live.Open("record", installation, o)) return 1;
    for (int m = 0; m < 2 && withMats; ++m) {
        if (mats[m].error.empty()) continue;
        std::fprintf(stderr, "footctl record: %s mat on port %d: %s\n", m == 0 ? "left" : "right", mats[m].port, mats[m].error.c_str());
        return 1;
    }
    if (withMats)
        std::fprintf(stderr, "receiving the mats at ports %d (left) and %d (right)\n", o.Has("mat-port") ? mats[0].BoundPort() : 0,
                     o.Has("mat2-port") ? mats[1].BoundPort() : 0);
    // The station's rule for starting a recording: both plates send, or the operator said so.
    footstation::InstallStopSignals();  // Ctrl-C while it waits ends it, with nothing written
    // With --allow-silent-plate it starts at once: a plate that sends later is recorded from then
    // on, and its silence before that is kept as a silent span.
    if (!o.Has("allow-silent-plate")) {
        std::fprintf(stderr, "waiting for the plates on ports %d (left) and %d (right)\n", live.left.BoundPort(),
                     live.right.BoundPort());
        std::fflush(stderr);
        const footstation::RecordStartCheck plates = live.WaitForPlates(footstation::kPlateWaitSeconds);
        if (footstation::StopRequested()) return 1;
        if (plates.verdict != footstation::RecordStart::Start) {
            std::fprintf(stderr, "footctl record: %s\n", plates.refusal.c_str());
            return 1;
        }
    }
    footstation::FrameLoop& loop = live.loop;
    footstation::WeighingScaleCaptureUI& ui = live.ui;
    // The trial: its catalogue row and the calibration kept with the recording.
    TrialRecording trial(live, o.ValueOr("subject", ""), condition);
    if (video.enabled) return RecordWithVideo(live, duration, video);

    // Named as the video capture names a video recording; the data file takes this base name.
    footstation::Utility::GetPath(live.session, ".mp4");
    // The stop signals are installed before the line that says it records: a signal sent on
    // reading it ends the capture as any other does (Ctrl-C, kill and a closed terminal alike).
    std::fprintf(stderr, "recording plates on ports %d (left) and %d (right) for %g s as %s\n", live.left.BoundPort(),
                 live.right.BoundPort(), duration, live.session.baseName.c_str());
    std::fflush(stderr);

    // The steps due since the loop last ran (the catalogue may have kept it waiting for seconds)
    // are run now, before the capture starts: its first sample is the step it starts in, not one
    // from before (625 samples for --duration 10 after a slow catalogue).
    loop.Tick();
    live.session.On_Start_Capture.Raise();
    const double start = loop.RealtimeSinceStartup();
    while (!footstation::StopRequested() && loop.RealtimeSinceStartup() - start < duration) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        loop.Tick();
    }
    const std::size_t samples = ui.zuojiaoWeighingScaleList.size();
    live.session.On_Stop_Capture.Raise();
    live.WaitForDataFile();
    if (withMats) {
        loop.Tick();  // the mat recorder sees the capture's end
        if (matRecorder.writer.Wait())
            std::fprintf(stderr, "%llu mat frames in %s\n", static_cast<unsigned long long>(matRecorder.FramesKept()),
                         footstation::PathToUtf8(footstation::MatFramesPath(ui.captureBaseName)).c_str());
        else
            std::fprintf(stderr, "footctl record: mat frames: %s\n", matRecorder.writer.LastError().c_str());
    }

    std::fprintf(stderr, "%zu samples per foot; left plate %llu datagrams, right plate %llu\n", samples,
                 static_cast<unsigned long long>(live.left.ReceivedCount()),
                 static_cast<unsigned long long>(live.right.ReceivedCount()));
    if (!ui.lastDataFilePath.empty()) std::printf("%s\n", ui.lastDataFilePath.c_str());
    if (ui.recorderState == footstation::RecorderState::Saved) return 0;
    std::fprintf(stderr, "footctl record: %s\n", ui.lastError.c_str());
    return 1;
}

Command MakeCommand() {
    return {"record", "record one capture of both plates into a data file",
            kUsageHead + LiveMeasurement::LinkUsage() + footstation::InstallationUsage({"data-root"}) +
                kUsageTail + CatalogueOptionsUsage() + kUsageExit,
            Run};
}

}  // namespace
}  // namespace footctl
