#include "recordings/my_capture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/frame_loop.h"
#include "core/log.h"
#include "platform/folders.h"
#include "storage/storage_layout.h"
#include "recordings/utility.h"
#include "recordings/video_list_panel.h"

namespace footstation {

// The switch has no default, so a compiler that checks switches can point out a state added
// without a name. The last return serves values outside the enum.
std::string_view MyCaptureStateName(MyCaptureState state) {
    switch (state) {
        case MyCaptureState::NoWebcam: return "no webcam";
        case MyCaptureState::Idle: return "idle";
        case MyCaptureState::Starting: return "starting";
        case MyCaptureState::Recording: return "recording";
        case MyCaptureState::Finishing: return "finishing";
    }
    return "unknown";
}

MyCapture::MyCapture() {
    name = "MyCapture";
    // A clock from the start, on the machine's clock; every recording gets a new one.
    static const SteadyClock machine;
    clock = std::make_unique<RecordingClock>(machine);
}

MyCapture::~MyCapture() {
    // The input refers to the writer and the clock: it goes first (and leaves the loop).
    webCamTextureInput.reset();
}

// A failed check counts as a missing folder and leads to the creation attempt, which also makes
// missing parents. If that fails too, the error is logged and start-up goes on.
void MyCapture::EnsureFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        Log::Info("文件夹存在");
        return;
    }
    Log::Info("文件夹不存在");
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Error("cannot create the folder " + PathToUtf8(folder) + ": " + ec.message());
}

void MyCapture::Created() {
    // The data folder first, then the video folder, under the persistent data folder; and under
    // the data root in use when that is another folder (a data-root setting), since the
    // recordings go there.
    const std::filesystem::path persistent = StorageLayout::PersistentDataFolder();
    if (!persistent.empty()) {
        EnsureFolder(persistent / std::string(StorageLayout::kDataFolderName));
        EnsureFolder(persistent / std::string(StorageLayout::kVideoFolderName));
    }
    const std::filesystem::path root = StorageLayout::DataRoot();
    // All three conditions are needed: there is a root, it differs from the folder handled above,
    // and a setting chose it.
    if (!root.empty() && root != persistent && !StorageLayout::DataRootSetting().empty()) {
        EnsureFolder(StorageLayout::DataFolder());
        EnsureFolder(StorageLayout::VideoFolder());
    }
}

void MyCapture::Start() {
    // The timer shows from the first frame, not from the first fixed step.
    ShowTimer();
    StartRoutine(WakeWebcam());
}

void MyCapture::ShowTimer() {
    if (jishi) jishi->SetText(TimerText(Session().Now(), ElapsedSeconds()));
}

Routine MyCapture::WakeWebcam() {
    if (!webcam) {
        Log::Warning("video capture: no webcam in the scene");
        co_return;
    }
    // The answer only marks when the request has ended; the permission itself is read from the
    // webcam afterwards.
    const AsyncResult<bool> answer = webcam->RequestUserAuthorization();
    co_await Await<bool>(answer);
    if (!webcam->HasUserAuthorization()) {
        Log::Warning("video capture: permission to use the webcam was refused");
        co_return;
    }
    // Images are stamped when filmed on the recording clock's source: video and data share it.
    webcam->frameClock = clockSource ? clockSource : &Loop()->clock();
    webCamTexture = webcam->MakeTexture(webCamWidth, webCamHeigh, 30);
    if (!webCamTexture) {
        lastError = "no webcam found";
        Log::Warning("video capture: no webcam found");
        co_return;
    }
    webCamTexture->Play();
    // The size is unknown until the webcam delivers, and StartRecording passes it to the writer.
    // Until then the picture is not shown and the state stays NoWebcam.
    co_await WaitUntil([this] {
        return webCamTexture->width() != WebCamTexture::kUnknownSize &&
               webCamTexture->height() != WebCamTexture::kUnknownSize;
    });
    if (rawImage) rawImage->SetTexture(webCamTexture.get());
    state = MyCaptureState::Idle;
    Log::Info("video capture: " + webCamTexture->DeviceName() + " delivers " + std::to_string(webCamTexture->width()) +
              " x " + std::to_string(webCamTexture->height()));
    RefreshVideoList();
}

void MyCapture::StartRecording() {
    if (state == MyCaptureState::Starting || state == MyCaptureState::Recording ||
        state == MyCaptureState::Finishing) {
        Log::Warning("video capture: a recording is running already; the start is ignored");
        return;
    }
    clock = std::make_unique<RecordingClock>(clockSource ? *clockSource : Loop()->clock());
    if (!webCamTexture) {
        lastError = "no webcam picture to record";
        Log::Error("video capture: cannot start a recording: " + lastError);
        return;
    }
    if (!mediaRecorder) {
        lastError = "no video writer in this build";
        Log::Error("video capture: cannot start a recording: " + lastError);
        return;
    }
    VideoWriterSettings settings;
    settings.width = webCamTexture->width();
    settings.height = webCamTexture->height();
    settings.frameRate = kFrameRate;
    settings.audioSampleRate = 0;
    settings.audioChannelCount = 0;
    settings.bitRate = kBitRate;
    settings.keyFrameInterval = kKeyFrameInterval;
    webCamTextureInput.reset();
    recorder = mediaRecorder->MakeMp4Writer(settings, Utility::GetPath(Session(), ".mp4"));
    if (const auto error = recorder->Error()) {
        lastError = error->message;
        Log::Error("video capture: cannot start a recording: " + lastError);
        return;
    }
    lastError.clear();
    notice.clear();
    videoFailureShown_ = false;
    webCamTextureInput = std::make_unique<WebCamTextureInput>(*recorder, *clock, *webCamTexture);
    webCamTextureInput->onFirstFrame = [this] { OnStartCapture(); };
    Loop()->Add(*webCamTextureInput);
    state = MyCaptureState::Starting;
    Log::Info("video capture: recording to " + recorder->Path());
}

void MyCapture::StopRecording() {
    if (state != MyCaptureState::Starting && state != MyCaptureState::Recording) {
        Log::Warning("video capture: no recording is running; the stop is ignored");
        return;
    }
    StartRoutine(FinishRecording());
}

Routine MyCapture::FinishRecording() {
    // No more frames from here on.
    if (webCamTextureInput) {
        webCamTextureInput->Dispose();
        Loop()->Remove(*webCamTextureInput);
    }
    // Stopped before the first frame: announce the start now, so that the data file still pairs
    // with the (empty) video.
    if (!isJilu) OnStartCapture();
    state = MyCaptureState::Finishing;
    Session().On_Last_Frame.Raise();
    const AsyncResult<VideoFinish> done = recorder->FinishWriting(*Loop());
    const VideoFinish finish = co_await Await<VideoFinish>(done);
    if (finish.ok()) {
        lastVideoPath = finish.path;
        Log::Info("Saved recording to: " + finish.path);
    } else {
        const std::string error = "the video could not be finished: " + finish.error->message;
        if (!videoFailureShown_) lastError = error;  // else the earlier failure says more
        Log::Error("video capture: " + error + " (" + finish.path + ")");
    }
    if (recorder->FramesDropped() > 0)
        Log::Warning("video capture: " + std::to_string(recorder->FramesDropped()) + " frames dropped");
    // The data file is written whatever became of the video.
    OnStopCapture();
    RefreshVideoList();
}

void MyCapture::OnStartCapture() {
    isJilu = true;
    timer = 0.0f;
    timerNs_ = 0;
    state = MyCaptureState::Recording;
    Session().On_Start_Capture.Raise();
}

void MyCapture::OnStopCapture() {
    Session().On_Stop_Capture.Raise();
    isJilu = false;
    timer = 0.0f;
    timerNs_ = 0;
    state = webCamTexture ? MyCaptureState::Idle : MyCaptureState::NoWebcam;
}

void MyCapture::RefreshVideoList() { StartRoutine(RefreshLater()); }

Routine MyCapture::RefreshLater() {
    co_await WaitSeconds(kListRefreshDelay);
    // The link is tested after the delay, so it is the panel set at that moment that gets
    // refreshed.
    if (listPanel) listPanel->Refresh();
}

void MyCapture::FixedUpdate() {
    if (isJilu) {
        timerNs_ += std::llround(Loop()->DeltaTime() * 1e9);
        timer = static_cast<float>(ElapsedSeconds());
    }
    if (state == MyCaptureState::Recording && recorder) {
        // A write that failed (a full disk) stops the video where it is; the data go on.
        if (!videoFailureShown_) {
            if (const auto error = recorder->Error()) {
                std::error_code ec;
                const auto bytes = std::filesystem::file_size(PathFromUtf8(recorder->Path()), ec);
                char size[32];
                std::snprintf(size, sizeof size, "%.1f MB", ec ? 0.0 : static_cast<double>(bytes) / 1e6);
                lastError = "the video stopped growing at " + std::string(size) + " (" +
                            std::to_string(recorder->FramesCommitted()) + " frames): " + error->message +
                            "; the data are still recorded";
                Log::Error("video capture: " + lastError + " (" + recorder->Path() + ")");
                videoFailureShown_ = true;
            }
        }
        if (maxRecordingSeconds > 0 && ElapsedSeconds() >= maxRecordingSeconds) {
            const long long s = std::llround(maxRecordingSeconds);
            char length[48];
            std::snprintf(length, sizeof length, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
            // Not an error: the recording is saved as at any stop ("Video not saved" was shown
            // of a saved video when this went into lastError).
            notice = "the recording reached its longest length, " + std::string(length) +
                     ", and was stopped: a data file holds at most that much";
            Log::Warning("video capture: " + notice);
            StopRecording();
        }
    }
    ShowTimer();
}

// Fractions are cut off, not rounded: 65.9 gives 65 whole seconds, shown as 00:01:05. Negative
// values and NaN fail the comparison and count as 0, and 360,000 seconds show as 100:00:00.
std::string MyCapture::TimerText(const LocalDateTime& date, double seconds) {
    const long long s = seconds > 0 ? static_cast<long long>(seconds) : 0;
    char text[96];
    std::snprintf(text, sizeof text, "Time:%d/%d/%d-%02lld:%02lld:%02lld", date.year, date.month, date.day, s / 3600,
                  (s / 60) % 60, s % 60);
    return text;
}

}  // namespace footstation
