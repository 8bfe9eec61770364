#pragma once
// The one rule for starting a recording, whichever front asks (Record, F5, ▶ Trial, a protocol's
// next trial, footstation --record, footctl record):
//
//   plates           verdict  what the front does
//   both sending     Start    starts
//   one or both      Ask      the screen asks CheckRecordStart's question and starts only on
//   silent                    "Record anyway"; footctl record waits up to kPlateWaitSeconds for
//                             both plates, then refuses with `refusal` (exit 1, nothing written)
//                             unless --allow-silent-plate
//
// A silent plate's samples keep its last values: recorded unasked they look like a person standing
// perfectly still. A recording with both plates silent (the video alone is wanted) stays possible:
// the operator answers the question, footctl takes --allow-silent-plate.

#include <string>

namespace footstation {

enum class RecordStart { Start, Ask };

struct RecordStartCheck {
    RecordStart verdict = RecordStart::Start;
    std::string silent;    // "left plate", "right plate", "plates"; empty when both send
    std::string note;      // "No data from the right plate"; empty when both send
    std::string question;  // "No data from the right plate: its samples would keep the last values. Record anyway?"
    std::string refusal;   // footctl's: "no data from the right plate: its samples would keep ..."
};

RecordStartCheck CheckRecordStart(bool leftSilent, bool rightSilent);

// How long footctl record and footstation --record wait for both plates before the rule decides.
inline constexpr double kPlateWaitSeconds = 5.0;

}  // namespace footstation
