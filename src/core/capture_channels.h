#pragma once
// The recording channels, without payload, process-wide (they exist without any instance). The
// video capture (recordings/my_capture.h, whose channels these are: MyCapture::On_Start_Capture)
// raises them; the live capture view attaches to them while it is enabled. They are declared here,
// below both, so that the live view needs nothing of the capture but its announcements.
//
//   channel            raised                                               on
//   On_Start_Capture   when the first webcam frame has been handed to the   the frame loop
//                      writer (the base name is already chosen): the data
//                      begin where the video begins
//   On_Last_Frame      at the stop command, right after the webcam input    the frame loop
//                      was disposed: no sample after this one has video
//   On_Stop_Capture    after the writer finished (or failed to), before     the frame loop
//                      the recordings list is refreshed

#include "core/event_channel.h"

namespace footstation {

struct CaptureChannels {
    static inline EventChannel On_Start_Capture;
    static inline EventChannel On_Last_Frame;
    static inline EventChannel On_Stop_Capture;
};

}  // namespace footstation
