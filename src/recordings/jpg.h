#pragma once
// The animated-JPG capture: records what one scene camera renders as a numbered sequence of JPEG
// images in a folder of its own (video folder/recording_<time>/1.jpg, 2.jpg, …), one frame in 41,
// about 1.5 images a second at 60 frames a second. When the recording is finished it logs where it
// went, has the recordings list refreshed and hands the folder to the platform's URL opener.
//
//   StartRecording()  nothing while a recording runs (isPhoto); else the recording named in the
//                     session (which replaces its base name), a new writer for it and a
//                     camera input on `cam` with a frame skip of 40; logs " StartRecording "
//   StopRecording()   returns at once; isPhoto false, the input disposed, and the writer's finish
//                     awaited on the frame loop; then "Saved animated jpg image to: <folder>" and
//                     the folder opened ("file://" + folder on an iPhone, the bare folder
//                     elsewhere). A failed finish, or a stop with nothing to stop, logs the error
//                     and opens nothing.
//
// A start while the last recording is still finishing begins a new one with a new writer. The
// writer's worker thread is the only other thread; everything here runs on the frame loop.

#include <memory>
#include <string>
#include <string_view>

#include "core/component.h"
#include "core/recording_session.h"
#include "platform/camera_input.h"
#include "platform/image_sequence_writer.h"
#include "platform/scene_camera.h"
#include "platform/url_opener.h"

namespace footstation {

class VideoListPanel;

// What the URL opener is given for a finished recording's folder.
std::string UrlOpenerArgument(std::string_view folder, bool onIPhone);

class JPG : public Component {
public:
    static constexpr int kFrameSkip = 40;  // frames left out after each recorded one

    // Settings.
    int imageWidth = 640;   // pixels
    int imageHeight = 480;  // pixels

    // The current (or last) recording.
    std::shared_ptr<ImageSequenceWriter> recorder;
    std::unique_ptr<CameraInput> cameraInput;
    bool isPhoto = false;  // true from StartRecording until StopRecording

    // Scene links (not owned).
    SceneCamera* cam = nullptr;              // the camera whose view is recorded
    MediaRecorder* mediaRecorder = nullptr;  // makes the writers
    UrlOpener* urlOpener = nullptr;          // opens the finished folder
    VideoListPanel* videoListPanel = nullptr;  // refreshed when a recording is saved
    RecordingSession* session = nullptr;     // names the recordings; null: one of its own

    // State for the screen: the last saved folder, the last failure (empty when none), and
    // whether a finish is still running.
    std::string lastSaved;
    std::string lastError;
    int Finishing() const { return finishing_; }

    void StartRecording();
    void StopRecording();

    // Feeds the camera input at the end of every frame.
    void LateUpdate() override;

private:
    Routine Finish();
    int finishing_ = 0;
    RecordingSession ownSession_;
};

}  // namespace footstation
