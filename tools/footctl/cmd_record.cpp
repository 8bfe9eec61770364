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
#include "storage/journal_recovery.h"
#include "recordings/my_capture.h"
#include "storage/new_file.h"
#include "storage/storage_layout.h"
#include "recordings/utility.h"
#include "footctl/trial_options.h"

namespace footctl {
namespace {

const char* kUsage =
    "usage: footctl record --duration SECONDS [--left-port P] [--right-port P] [--bind ADDRESS]\n"
    "                      [--accept NETS] [--left-sender A] [--right-sender A] [--data-root DIR]\n"
    "                      [--video [--camera test-pattern] [--camera-size WxH]]\n"
    "                      [--subject ID] [--vision open|closed] [--surface firm|foam] [--stance TEXT]\n"
    "                      [--note TEXT]\n"
    "\n"
    "Receives the two foot plates and records one capture of SECONDS, one sample per foot and fixed\n"
    "step (0.02 s, so 50 samples a second), as the station records the data of a video recording.\n"
    "The recording is named like a video recording (recording_<local time>.mp4) and its data file,\n"
    "<name>.txt, goes into the data folder (the data root's \"yalidian\" folder, created when\n"
    "missing). Prints the data file's path on standard output; Ctrl-C, SIGTERM and SIGHUP (the\n"
    "terminal closed) end the capture early and still write the file. While it records, the samples\n"
    "are journalled beside the data file, so a crash or a kill loses at most the last second: the\n"
    "next footctl record (or footctl recover, or the station) turns what a killed recording left into\n"
    "its data file.\n"
    "\n"
    "  --duration SECONDS  length of the capture (required; at most 86400, a day)\n"
    "  --left-port P       UDP port of the left-foot plate (default 1010; 0: any free port)\n"
    "  --right-port P      UDP port of the right-foot plate (default 1012; 0: any free port)\n"
    "  --bind ADDRESS      local address to receive on (default 0.0.0.0, all)\n"
    "  --accept NETS       comma-separated sender networks accepted (default loopback, private and\n"
    "                      link-local networks)\n"
    "  --left-sender A, --right-sender A\n"
    "                      the plate's own address (ADDRESS or ADDRESS:PORT): only its datagrams\n"
    "                      are taken, the system drops every other sender's\n"
    "  --data-root DIR     data root (default: the station's, $XDG_DATA_HOME/footstation or\n"
    "                      ~/.local/share/footstation on Linux)\n"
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
    "\n"
    "Exit status: 0 when the data file was written at its own path, 1 when it had to go elsewhere\n"
    "(its path is printed all the same) or could not be written, 2 for a usage error.";

Command MakeCommand();
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("record");
    std::vector<std::string> valueOptions = LiveMeasurement::kLinkOptions;
    valueOptions.insert(valueOptions.end(), {"left-port", "right-port", "duration", "data-root", "camera", "camera-size"});
    valueOptions.insert(valueOptions.end(), kTrialOptions.begin(), kTrialOptions.end());
    Options o(args, valueOptions, {"video"});
    if (!o.ok()) return UsageError(self, o.error());
    if (!o.Positional().empty()) return UsageError(self, "unexpected argument " + o.Positional().front());
    const int leftPort = o.Port("left-port", 1010);
    const int rightPort = o.Port("right-port", 1012);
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

    if (auto root = o.Value("data-root")) footstation::StorageLayout::SetDataRootSetting(footstation::PathFromUtf8(*root));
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
    // What a write killed before its rename left there (another program's files are kept).
    if (const std::size_t n = footstation::RemoveOrphanedTemporaryFiles(dataFolder, footstation::ProcessStartFileTime()))
        std::fprintf(stderr, "removed %zu temporary files left by an interrupted write\n", n);
    footstation::RecoverCaptureJournals();  // what an earlier crash left behind
    CompleteCutOffTrials("record");

    LiveMeasurement live;
    if (!live.Open("record", leftPort, rightPort, o)) return 1;
    footstation::FrameLoop& loop = live.loop;
    footstation::WeighingScaleCaptureUI& ui = live.ui;
    // The trial: its catalogue row and the calibration kept with the recording.
    TrialRecording trial(live, o.ValueOr("subject", ""), condition);
    if (video.enabled) {
        footstation::InstallStopSignals();
        return RecordWithVideo(live, duration, video);
    }

    // Named as the video capture names a video recording; the data file takes this base name.
    footstation::Utility::GetPath(live.session, ".mp4");
    // Before the line that says it records: a signal sent on reading it ends the capture as any
    // other does (installed after it, one sent at once ended the program unsaved).
    footstation::InstallStopSignals();  // Ctrl-C, kill and a closed terminal all end it the same way
    std::fprintf(stderr, "recording plates on ports %d (left) and %d (right) for %g s as %s\n", live.left.BoundPort(),
                 live.right.BoundPort(), duration, live.session.baseName.c_str());
    std::fflush(stderr);

    // The steps due since the loop last ran (the catalogue may have kept it waiting for seconds)
    // are run now, before the capture starts: its first sample is the step it starts in, not one
    // from before (625 samples for --duration 10 after a slow catalogue).
    loop.Tick();
    footstation::MyCapture::On_Start_Capture.Raise();
    const double start = loop.RealtimeSinceStartup();
    while (!footstation::StopRequested() && loop.RealtimeSinceStartup() - start < duration) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        loop.Tick();
    }
    const std::size_t samples = ui.zuojiaoWeighingScaleList.size();
    footstation::MyCapture::On_Stop_Capture.Raise();
    live.WaitForDataFile();

    std::fprintf(stderr, "%zu samples per foot; left plate %llu datagrams, right plate %llu\n", samples,
                 static_cast<unsigned long long>(live.left.ReceivedCount()),
                 static_cast<unsigned long long>(live.right.ReceivedCount()));
    if (!ui.lastDataFilePath.empty()) std::printf("%s\n", ui.lastDataFilePath.c_str());
    if (ui.recorderState == footstation::RecorderState::Saved) return 0;
    std::fprintf(stderr, "footctl record: %s\n", ui.lastError.c_str());
    return 1;
}

Command MakeCommand() {
    return {"record", "record one capture of both plates into a data file", kUsage, Run};
}

}  // namespace
}  // namespace footctl
