#pragma once
// The loopback live scene with its own storage and what the video capture does around a
// recording: name it and raise the start, later the stop, then wait for the recorder, which
// writes the data file off the frame loop and reports back through it.

#include <string>

#include <gtest/gtest.h>

#include "recordings/my_capture.h"
#include "recordings/utility.h"
#include "support/loopback_live_scene.h"
#include "support/storage_scope.h"

namespace footstation::test {

struct CaptureScene : LoopbackLiveScene {
    StorageScope storage;
    RecordingSession& session = scene.session;

    CaptureScene() { session.clock = &storage.clock; }

    std::string StartRecording() {
        Utility::GetPath(session, ".mp4");
        session.On_Start_Capture.Raise();
        return session.baseName;
    }
    void StopRecording() {
        session.On_Stop_Capture.Raise();
        WaitForSave();
    }
    // Runs frames (no time passes) until the recorder has no data file in the making.
    void WaitForSave() {
        ASSERT_TRUE(WaitFor([&] {
            driver.loop.Tick();
            return ui.recorderState != RecorderState::Saving;
        }));
    }
    std::filesystem::path DataFile(const std::string& base) const {
        return StorageLayout::DataFolder() / (base + ".txt");
    }
};

}  // namespace footstation::test
