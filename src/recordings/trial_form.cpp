/*
 * Converts between the trial dialog's texts and typed values. Reading goes through every field
 * even after one is refused, so the operator sees all the errors at once, keyed by field. A form
 * must be ok() before its values are used.
 */
#include "recordings/trial_form.h"

#include <cmath>

#include "core/number_format.h"

namespace footstation {

namespace {

std::string Trimmed(const std::string& t) {
    const std::size_t a = t.find_first_not_of(" \t\r\n");
    // Blank text ends here; the length below needs at least one character that is kept.
    if (a == std::string::npos) return {};
    return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

NumberField BirthYearField(int thisYear) { return {"birth year", "", 1900.0, static_cast<double>(thisYear), true, true}; }

TrialForm ReadTrialForm(const TrialFormText& text, int thisYear) {
    TrialForm form;
    // Files the reason under the field's key and hands the value on, so one bad field does not
    // stop the rest.
    auto read = [&](const char* key, const std::string& typed, const NumberField& field) {
        TypedNumber n = ReadTypedNumber(typed, field);
        if (!n.ok()) form.errors[key] = n.error;
        return n.value;
    };
    form.subject.id = Trimmed(text.subjectId);
    form.subject.name = Trimmed(text.name);
    form.subject.sex = Trimmed(text.sex);
    if (const auto year = read("birthYear", text.birthYear, BirthYearField(thisYear))) form.subject.birthYear = static_cast<int>(*year);
    form.subject.heightCm = read("heightCm", text.heightCm, kHeightField);
    form.subject.massKg = read("massKg", text.massKg, kBodyMassField);
    // An empty field becomes 0, untimed. A refused one is told apart by its entry in `errors`.
    form.trialSeconds = read("trialSeconds", text.trialSeconds, kTrialLengthField).value_or(0.0);
    form.steadyStartSeconds = read("steadyStartSeconds", text.steadyStartSeconds, kSteadyStartField).value_or(0.0);
    // Details of a subject need the subject's ID.
    if (form.subject.id.empty() && (!form.subject.name.empty() || !form.subject.sex.empty() || form.subject.birthYear ||
                                    form.subject.heightCm || form.subject.massKg))
        form.errors["subjectId"] = "Give the subject's ID, or leave the subject's fields empty.";
    return form;
}

// The trial's own fields, its length and steady start, stay empty: they do not belong to the
// subject.
TrialFormText SubjectFormText(const Subject& s) {
    TrialFormText t;
    t.subjectId = s.id;
    t.name = s.name;
    t.birthYear = s.birthYear ? std::to_string(*s.birthYear) : std::string();
    t.sex = s.sex;
    t.heightCm = s.heightCm ? FormatShortest(*s.heightCm) : std::string();
    t.massKg = s.massKg ? FormatShortest(*s.massKg) : std::string();
    return t;
}

}  // namespace footstation
