#pragma once
// The video capture: owns the webcam and the video half of a recording.
//
// When it wakes it makes sure the data and video folders exist; at start-up it asks for the
// webcam, starts it, shows its picture and fills the recordings list. StartRecording() names the
// recording (Utility::GetPath on the session) and makes an MP4 writer and a webcam input that feeds it;
// StopRecording() stops the feed and finishes the file asynchronously. Each fixed step the timer
// text shows the local date and the elapsed recording time: "Time:2024/3/7-00:01:05".
//
// It raises the capture channels of its recording session (On_Start_Capture, On_Last_Frame and
// On_Stop_Capture: core/recording_session.h says when each is raised); the live capture view of
// the same session attaches to them while it is enabled.
//
// States (`state`):
//
//   state      isJilu  timer     entered by                         left by
//   NoWebcam   false   0         construction; permission refused   the webcam's first image
//   Idle       false   0         webcam ready; end of a finish      StartRecording
//   Starting   false   0         StartRecording                     the first frame fed (OnStartCapture)
//   Recording  true    counting  OnStartCapture                     StopRecording
//   Finishing  true    counting  StopRecording                      the writer's finish: OnStopCapture
//
// Record is offered only while Idle and Stop only while Starting or Recording: a start or stop in
// any other state is logged and ignored. A writer that fails to finish still ends the recording:
// the error goes to the log and to lastError, On_Stop_Capture is raised (so the data file is
// written) and the state returns to Idle.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/component.h"
#include "core/recording_session.h"
#include "core/wall_clock.h"
#include "platform/media_recorder.h"
#include "platform/webcam.h"
#include "platform/widgets.h"

namespace footstation {

class VideoListPanel;

enum class MyCaptureState { NoWebcam, Idle, Starting, Recording, Finishing };
std::string_view MyCaptureStateName(MyCaptureState state);

class MyCapture : public Component {
public:

    // What a recording's writer is made with.
    static constexpr float kFrameRate = 30.0f;
    static constexpr int kBitRate = 5909760;           // bits per second
    static constexpr float kKeyFrameInterval = 3.0f;   // seconds (every 90th frame at 30 fps)
    static constexpr double kListRefreshDelay = 0.2;   // seconds from the trigger to the list's refresh

    MyCapture();
    ~MyCapture() override;

    // Scene links.
    Text* jishi = nullptr;                  // the timer display
    VideoListPanel* listPanel = nullptr;    // the recordings list to refresh; may be empty
    RawImage* rawImage = nullptr;           // shows the live webcam picture
    Webcam* webcam = nullptr;               // the platform's webcam; none: no picture, no recording
    VideoRecorder* mediaRecorder = nullptr; // makes the MP4 writers
    const Clock* clockSource = nullptr;     // the recording clock's source; null: the loop's clock
    RecordingSession* session = nullptr;    // names the recordings; null: one of its own

    // Settings.
    int webCamWidth = 900;  // requested webcam size, pixels
    int webCamHeigh = 460;
    // A recording stops by itself at this length (`notice` says so): its data file then holds
    // the most samples a data file may (DataFileLimits: 24 hours at 50 a second). 0: no limit.
    double maxRecordingSeconds = 24.0 * 3600.0;

    // State.
    bool isJilu = false;  // from the start announcement to the stop announcement
    float timer = 0.0f;   // seconds of the current recording; 0 when idle
    MyCaptureState state = MyCaptureState::NoWebcam;
    std::string lastError;      // why the last start or finish failed, or why the video stopped
                                // growing; cleared by a start
    std::string notice;         // why the last recording stopped when it stopped by itself (not a
                                // failure: its video and data file are saved as at any stop); cleared by a start
    std::string lastVideoPath;  // the last video written completely (UTF-8)

    std::unique_ptr<WebCamTexture> webCamTexture;            // made once at start-up
    std::unique_ptr<VideoWriter> recorder;                   // the current (or last) recording's writer
    std::unique_ptr<RecordingClock> clock;                   // stamps the current recording's frames
    std::unique_ptr<WebCamTextureInput> webCamTextureInput;  // feeds `recorder` while recording

    void Created() override;
    void Start() override;
    void FixedUpdate() override;

    // Operations for the screen's controls.
    void StartRecording();
    void StopRecording();
    // isJilu = true, timer = 0, raise On_Start_Capture.
    void OnStartCapture();
    // Raise On_Stop_Capture, then isJilu = false, timer = 0.
    void OnStopCapture();
    // Refreshes the recordings list 0.2 s from now.
    void RefreshVideoList();
    // The session it names recordings in and raises the capture channels of.
    RecordingSession& Session() { return session ? *session : ownSession_; }
    void ShowTimer();  // the timer display: the date and the recording's elapsed time
    // The elapsed recording time exactly as the timer text shows it (`timer` is its float copy).
    double ElapsedSeconds() const { return static_cast<double>(timerNs_) * 1e-9; }

    // "Time:" + year/month/day + "-" + hours:minutes:seconds of `seconds` (truncated; hours not
    // limited to two digits), e.g. Time:2024/3/7-00:01:05.
    static std::string TimerText(const LocalDateTime& date, double seconds);

private:
    Routine WakeWebcam();
    Routine FinishRecording();
    Routine RefreshLater();
    void EnsureFolder(const std::filesystem::path& folder);

    // The timer summed in whole nanoseconds: a float sum drifts within the hour and stalls after
    // some days (0.02 s falls below its resolution).
    std::int64_t timerNs_ = 0;
    bool videoFailureShown_ = false;  // the writer's failure is in lastError for this recording
    RecordingSession ownSession_;
};

}  // namespace footstation
