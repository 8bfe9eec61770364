#pragma once
// A recording's session: what the components of one station share about the recording being
// made, and the announcements of its captures. The scene makes one and hands it as a link to the video capture and the animated-JPG
// capture (which name recordings), the live capture view (which names its data file after the
// recording and counts the samples taken) and the test-pattern camera (which stamps that count
// into its frames). Two stations in one process, or two tests, each have their own; a component
// handed none keeps one of its own, which it shares with nobody.
//
//   member        written by                         read by
//   baseName      Name(), on the frame loop          the live capture view, at a capture's start
//   start         Name(), with baseName              whoever shows when the recording began
//   samplesTaken  the live capture view, frame loop  the test-pattern camera, on its own thread
//
// The capture channels, without payload: the video capture raises them (or footctl record, which
// runs the capture itself), the live capture view and the trial keeper attach to them while they
// are enabled. They belong to the session, so a station hears only its own captures: two stations
// in one process record independently.
//
//   channel            raised                                               on
//   On_Start_Capture   when the first webcam frame has been handed to the   the frame loop
//                      writer (the base name is already chosen): the data
//                      begin where the video begins
//   On_Last_Frame      at the stop command, right after the webcam input    the frame loop
//                      was disposed: no sample after this one has video
//   On_Stop_Capture    after the writer finished (or failed to), before     the frame loop
//                      the recordings list is refreshed
//
// The base name is the last one made, whichever capture made it: an animated-JPG recording
// started during a video recording names the video's data file too, as both share one session.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/event_channel.h"
#include "core/wall_clock.h"

namespace footstation {

class RecordingSession {
public:
    // "recording_" + local time as yyyy_MM_dd_HH_mm_ss_fff + the writer's extension; empty
    // before the first Name().
    std::string baseName;
    // The local time baseName was made from.
    LocalDateTime start{};
    // Samples per foot the running capture has taken; 0 while no capture runs.
    std::atomic<std::uint32_t> samplesTaken{0};
    // The clock that names recordings; null (the default) for the system's local time.
    const WallClock* clock = nullptr;
    // The captures' announcements (see above).
    EventChannel On_Start_Capture;
    EventChannel On_Last_Frame;
    EventChannel On_Stop_Capture;

    LocalDateTime Now() const;
    // Names a new recording from Now() and `extension` (may be empty): sets baseName and start
    // and returns the name.
    const std::string& Name(std::string_view extension);

    // "recording_" + `time` as yyyy_MM_dd_HH_mm_ss_fff + `extension`.
    static std::string BaseName(const LocalDateTime& time, std::string_view extension);
};

}  // namespace footstation
