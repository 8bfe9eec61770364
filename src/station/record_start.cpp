/*
 * Turns the silence of the two plates into a verdict and the texts for it; all three texts are
 * built from one plate name and one pronoun, so they agree in number.
 */
#include "station/record_start.h"

namespace footstation {

RecordStartCheck CheckRecordStart(bool leftSilent, bool rightSilent) {
    RecordStartCheck c;
    // Both sending: the default result stands, Start with empty texts.
    if (!leftSilent && !rightSilent) return c;
    c.verdict = RecordStart::Ask;
    const bool both = leftSilent && rightSilent;
    c.silent = both ? "plates" : leftSilent ? "left plate" : "right plate";
    const std::string whose = both ? "their" : "its";
    c.note = "No data from the " + c.silent;
    c.question = c.note + ": " + whose + " samples would keep the last values. Record anyway?";
    c.refusal = "no data from the " + c.silent + ": " + whose +
                " samples would keep the last values; nothing recorded (--allow-silent-plate records all the same)";
    return c;
}

}  // namespace footstation
