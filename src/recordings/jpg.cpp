/*
 * Captures a scene camera as a JPEG sequence across three stages that share `recorder` and
 * `cameraInput`. Starting creates both, each `LateUpdate` passes the end of a frame to the input,
 * and stopping runs `Finish` as a routine that closes the input and waits for the writer. The
 * frame loop keeps running during that wait, so a new recording can begin before the old one is
 * done.
 */
#include "recordings/jpg.h"

#include <utility>

#include "core/frame_loop.h"
#include "core/log.h"
#include "recordings/utility.h"
#include "recordings/video_list_panel.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace footstation {
namespace {

#if defined(__APPLE__) && TARGET_OS_IPHONE
// Apple sets this macro for iPad builds as well, so they take the iPhone form too.
constexpr bool kOnIPhone = true;
#else
constexpr bool kOnIPhone = false;
#endif

}  // namespace

std::string UrlOpenerArgument(std::string_view folder, bool onIPhone) {
    std::string argument = onIPhone ? "file://" : "";
    argument += folder;
    return argument;
}

void JPG::StartRecording() {
    if (isPhoto) return;
    // The loop is needed as well, since both the writer and the clock are made from it. Failing
    // here leaves `isPhoto` false, so a later start is possible.
    if (!mediaRecorder || !Loop()) {
        lastError = "animated jpg not started: no media recorder";
        Log::Error(lastError);
        return;
    }
    isPhoto = true;
    lastError.clear();
    RecordingSession& named = session ? *session : ownSession_;
    recorder = mediaRecorder->CreateJpegSequenceWriter(*Loop(), Utility::GetPath(named, ""), imageWidth, imageHeight);
    auto clock = std::make_unique<RealtimeClock>(Loop()->clock());
    cameraInput = std::make_unique<CameraInput>(recorder, std::move(clock), std::vector<SceneCamera*>{cam});
    // The same size went to the writer above; the two have to agree.
    cameraInput->imageWidth = imageWidth;
    cameraInput->imageHeight = imageHeight;
    cameraInput->frameSkip = kFrameSkip;
    Log::Info(" StartRecording ");
}

void JPG::StopRecording() { StartRoutine(Finish()); }

void JPG::LateUpdate() {
    if (cameraInput) cameraInput->FrameEnded();
}

Routine JPG::Finish() {
    // Cleared before the wait, which is what lets `StartRecording` run while this recording
    // finishes.
    isPhoto = false;
    if (!cameraInput || !recorder) {
        lastError = "animated jpg not saved: no recording to stop";
        Log::Error(lastError);
        co_return;
    }
    // The input is closed before the writer is told to finish, so no further frame is handed to
    // it.
    cameraInput->Dispose();
    // Kept here: a new recording may replace `recorder` while this one finishes.
    const std::shared_ptr<ImageSequenceWriter> writer = recorder;
    // A count and not a flag, because finishes can overlap: stopping a second recording while the
    // first still waits makes it 2.
    ++finishing_;
    const WriterOutcome outcome = co_await Await(writer->Finish());
    --finishing_;
    if (!outcome.ok()) {
        lastError = "animated jpg not saved (" + std::string(MediaErrorName(outcome.error)) + "): " + outcome.message +
                    "; " + std::to_string(outcome.imagesWritten) + " images saved before";
        Log::Error(lastError);
        if (videoListPanel) videoListPanel->Refresh();  // the images written before stay
        co_return;
    }
    lastSaved = outcome.path;
    Log::Info("Saved animated jpg image to: " + outcome.path);
    if (videoListPanel) videoListPanel->Refresh();
    if (urlOpener && !urlOpener->OpenURL(UrlOpenerArgument(outcome.path, kOnIPhone))) {
        // The images are already saved and listed by now, so this counts as a warning and
        // `lastSaved` stays set.
        lastError = "saved in " + outcome.path + ", but the system did not open it";
        Log::Warning("the system did not open " + outcome.path);
    }
}

}  // namespace footstation
