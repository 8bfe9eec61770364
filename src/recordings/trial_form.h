#pragma once
// The numbers an operator types into the trial and calibration dialogs, each read by the one
// reader of typed numbers (core/typed_number.h) with its own range, and the trial dialog's form
// as a whole: every field's text in, the subject and the trial's settings out, or each refused
// field with its reason, never a value dropped.

#include <map>
#include <optional>
#include <string>

#include "core/typed_number.h"
#include "recordings/catalogue.h"

namespace footstation {

inline constexpr NumberField kTrialLengthField{"trial length", "s", 1.0, 3600.0, false, true};
inline constexpr NumberField kSteadyStartField{"standing still before the start", "s", 0.0, 600.0, false, true};
inline constexpr NumberField kHeightField{"height", "cm", 40.0, 250.0, false, true};
inline constexpr NumberField kBodyMassField{"body mass", "kg", 10.0, 300.0, false, true};
inline constexpr NumberField kRepeatsField{"repeats", "", 1.0, 50.0, true, false};
inline constexpr NumberField kCalibrationMassField{"mass", "kg", 0.1, 500.0, false, false};
// The birth year runs from 1900 to this year.
NumberField BirthYearField(int thisYear);

// The trial dialog's fields as typed.
struct TrialFormText {
    std::string subjectId, name, birthYear, sex, heightCm, massKg;
    std::string trialSeconds, steadyStartSeconds;
};

struct TrialForm {
    Subject subject;                           // id "" when none was given
    double trialSeconds = 0.0;                 // 0: untimed (left empty)
    double steadyStartSeconds = 0.0;           // 0: at once (left empty)
    std::map<std::string, std::string> errors; // by field ("birthYear", "heightCm", "massKg", "trialSeconds", "steadyStartSeconds")
    bool ok() const { return errors.empty(); }
};

TrialForm ReadTrialForm(const TrialFormText& text, int thisYear);

// The fields of a subject as the dialog shows them again ("" for what is not known).
TrialFormText SubjectFormText(const Subject& subject);

}  // namespace footstation
