// The one reader of typed numbers: a decimal comma or point, the field's own unit, the field's
// range; everything else refused with the reason, never a silent 0 and never "no limit".

#include <gtest/gtest.h>

#include <string>

#include "core/typed_number.h"
#include "recordings/trial_form.h"

namespace footstation {
namespace {

// What a reading can come to. Value and Empty carry no error and differ in whether a number is
// there; the other four give no number and are told apart by a phrase in the error text.
enum class Outcome { Value, Empty, Unreadable, OutOfRange, NotWhole, Required };

struct Case {
    const char* typed;
    Outcome outcome;
    // Compared only for Outcome::Value; rows with another outcome leave it at 0.
    double value = 0.0;
};

// Reads each text as the given field and checks the result against the row's outcome. The function
// must return void because the ASSERT macros leave it with a plain return: a failed one skips the
// remaining rows of this field, but the caller goes on with its next Check.
void Check(const NumberField& field, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        // Names the field and the typed text in each failure, since all rows share the same few
        // checks.
        SCOPED_TRACE(std::string(field.label) + ": \"" + c.typed + "\"");
        const TypedNumber n = ReadTypedNumber(c.typed, field);
        switch (c.outcome) {
            case Outcome::Value:
                ASSERT_TRUE(n.ok()) << n.error;
                // Must stop here when there is no number, because the next line dereferences it.
                ASSERT_TRUE(n.value);
                EXPECT_DOUBLE_EQ(*n.value, c.value);
                break;
            case Outcome::Empty:
                EXPECT_TRUE(n.ok()) << n.error;
                EXPECT_FALSE(n.value);
                break;
            case Outcome::Unreadable:
                EXPECT_FALSE(n.value);
                EXPECT_NE(n.error.find("is not a"), std::string::npos) << n.error;
                break;
            case Outcome::OutOfRange:
                EXPECT_FALSE(n.value);
                EXPECT_NE(n.error.find("must be from"), std::string::npos) << n.error;
                break;
            case Outcome::NotWhole:
                EXPECT_FALSE(n.value);
                EXPECT_NE(n.error.find("whole number"), std::string::npos) << n.error;
                break;
            case Outcome::Required:
                EXPECT_FALSE(n.value);
                EXPECT_NE(n.error.find("Enter the " + std::string(field.label)), std::string::npos) << n.error;
                break;
        }
    }
}

using enum Outcome;

// The operator's table (30, 30.5, 30,5, "30 s", "abc", "", −1, 1e9) for every field of the dialogs.
TEST(TypedNumber, EveryFieldReadsTheSameTableByItsOwnRange) {
    // An exponent is not read at all, so 1e9 counts as unreadable and not as too large. The unit s
    // belongs to this field, which is why "30 s" passes here and is refused by the fields in
    // years, cm or kg.
    Check(kTrialLengthField, {{"30", Value, 30}, {"30.5", Value, 30.5}, {"30,5", Value, 30.5}, {"30 s", Value, 30}, {"abc", Unreadable},
                              {"", Empty}, {"-1", OutOfRange}, {"1e9", Unreadable}, {"0", OutOfRange}, {"3600", Value, 3600}});
    // Unlike the trial length, a steady start of 0 is a valid value.
    Check(kSteadyStartField, {{"30", Value, 30}, {"30.5", Value, 30.5}, {"30,5", Value, 30.5}, {"30 s", Value, 30}, {"abc", Unreadable},
                              {"", Empty}, {"-1", OutOfRange}, {"1e9", Unreadable}, {"0", Value, 0}});
    // The argument sets the latest year, so 2027 is out of range. 30.5 would be out of range as
    // well as broken, and the expected answer is NotWhole: that reason takes precedence. What
    // counts is the value and not the spelling, so "1980,0" is whole.
    Check(BirthYearField(2026), {{"30", OutOfRange}, {"30.5", NotWhole}, {"30,5", NotWhole}, {"30 s", Unreadable}, {"abc", Unreadable},
                                 {"", Empty}, {"-1", OutOfRange}, {"1e9", Unreadable}, {"1980", Value, 1980}, {"19x0", Unreadable},
                                 {"2027", OutOfRange}, {"1980,0", Value, 1980}});
    Check(kHeightField, {{"30", OutOfRange}, {"30.5", OutOfRange}, {"30,5", OutOfRange}, {"30 s", Unreadable}, {"abc", Unreadable},
                         {"", Empty}, {"-1", OutOfRange}, {"1e9", Unreadable}, {"172,5 cm", Value, 172.5}});
    // The unit may follow with or without a space and in capitals.
    Check(kBodyMassField, {{"30", Value, 30}, {"30.5", Value, 30.5}, {"30,5", Value, 30.5}, {"30 s", Unreadable}, {"abc", Unreadable},
                           {"", Empty}, {"-1", OutOfRange}, {"1e9", Unreadable}, {"70,5 kg", Value, 70.5}, {"70.5KG", Value, 70.5}});
    // Here an empty text is an error, not a missing value: the field must be filled in.
    Check(kRepeatsField, {{"30", Value, 30}, {"30.5", NotWhole}, {"30,5", NotWhole}, {"30 s", Unreadable}, {"abc", Unreadable},
                          {"", Required}, {"-1", OutOfRange}, {"1e9", Unreadable}, {"0", OutOfRange}});
    Check(kCalibrationMassField, {{"30", Value, 30}, {"30.5", Value, 30.5}, {"30,5", Value, 30.5}, {"30 s", Unreadable},
                                  {"abc", Unreadable}, {"", Required}, {"-1", OutOfRange}, {"1e9", Unreadable}, {"12,5", Value, 12.5},
                                  {"0", OutOfRange}});
}

TEST(TypedNumber, SpacesSignsAndSeparators) {
    // The bytes E2 88 92 are the UTF-8 form of the minus sign U+2212, read like a hyphen; the
    // literal is split so that the 1 does not become part of the hex escape. "1.000,5" has two
    // separators and is refused rather than guessed at. ",5" is readable as 0.5 and fails only on
    // the range.
    Check(kBodyMassField, {{"  70  ", Value, 70}, {"+70", Value, 70}, {"\xE2\x88\x92" "1", OutOfRange}, {"1.000,5", Unreadable},
                           {"70.", Value, 70}, {",5", OutOfRange}, {"-", Unreadable}, {"7 0", Unreadable}, {"kg", Unreadable},
                           {"NaN", Unreadable}, {"inf", Unreadable}, {"0x1A", Unreadable}, {"   ", Empty}});
    // The message names the field and its range.
    EXPECT_EQ(ReadTypedNumber("-1", kTrialLengthField).error, "The trial length must be from 1 to 3600 s, not -1.");
    EXPECT_EQ(ReadTypedNumber("abc", kTrialLengthField).error, "\"abc\" is not a number of s (for example 30 or 30,5).");
}

// The trial dialog's form: each refused field by its key, the rest read; a subject's details
// need its ID.
TEST(TrialForm, RefusedFieldsAreNamedAndNothingIsDropped) {
    TrialFormText t;
    t.subjectId = " P-1 ";
    t.birthYear = "19x0";
    t.massKg = "70,5";
    t.heightCm = "172.5";
    t.trialSeconds = "30 s";
    t.steadyStartSeconds = "abc";
    const TrialForm form = ReadTrialForm(t, 2026);
    EXPECT_EQ(form.subject.id, "P-1");
    EXPECT_EQ(form.subject.massKg, 70.5);
    EXPECT_EQ(form.subject.heightCm, 172.5);
    EXPECT_EQ(form.trialSeconds, 30.0);
    // Only the birth year and the steady start are refused; the count shows that the four good
    // fields raised no error of their own.
    ASSERT_EQ(form.errors.size(), 2u);
    EXPECT_TRUE(form.errors.contains("birthYear"));
    EXPECT_TRUE(form.errors.contains("steadyStartSeconds"));

    TrialFormText nobody;
    nobody.massKg = "70";
    // The mass itself is valid; the error is filed under the ID that is absent.
    EXPECT_TRUE(ReadTrialForm(nobody, 2026).errors.contains("subjectId"));
    EXPECT_TRUE(ReadTrialForm(TrialFormText{}, 2026).ok());  // no subject, untimed

    // The way back, from stored numbers to field texts: 70.0 is shown without decimals, 172.5 with
    // a point.
    const TrialFormText shown = SubjectFormText({"S1", "Ann", 1980, "f", 172.5, 70.0});
    EXPECT_EQ(shown.birthYear, "1980");
    EXPECT_EQ(shown.heightCm, "172.5");
    EXPECT_EQ(shown.massKg, "70");
}

}  // namespace
}  // namespace footstation
