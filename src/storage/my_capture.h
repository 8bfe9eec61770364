#pragma once
// The video capture's holder of the recording channels. The channels are static, so they exist
// whether or not a video capture is in the scene:
//
//   channel            raised                                               on
//   On_Start_Capture   right after the video writer and its webcam input     the frame loop
//                      were created (the base name is already chosen)
//   On_Last_Frame      when the last video frame has been handed to the     the frame loop
//                      writer (at the stop command, before the writer
//                      finishes): no sample after this one has video
//   On_Stop_Capture    after the video file is completely written, before   the frame loop
//                      the recordings list is refreshed
//
// The live capture view attaches to both while it is enabled.

#include "core/event_channel.h"

namespace fs {

class MyCapture {
public:
    static inline EventChannel On_Start_Capture;
    static inline EventChannel On_Last_Frame;
    static inline EventChannel On_Stop_Capture;
};

}  // namespace fs
