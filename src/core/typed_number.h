#pragma once
// Reading a number an operator typed into a field, the one reader every dialog uses: a decimal
// comma or a point ("30,5", "30.5"), spaces around it, and the field's own unit after it ("30 s",
// "70,5 kg") are accepted; anything else (letters, another unit, digit groups, an exponent, two
// separators) is refused as unreadable, and a value outside the field's range as out of range.
// An empty field is "not given" where the field may be left empty, else refused. Never a
// silent 0, never "no limit".

#include <optional>
#include <string>
#include <string_view>

namespace footstation {

struct NumberField {
    std::string_view label;    // "trial length": how the messages name it
    std::string_view unit;     // "s", "kg", "cm"; "" for none
    double min = 0.0, max = 0.0;  // the range, both included
    bool whole = false;        // a whole number (a year, a count)
    bool optional = true;      // may be left empty
};

struct TypedNumber {
    std::optional<double> value;  // absent: left empty (or refused)
    std::string error;            // why it was refused ("" when read)
    bool ok() const { return error.empty(); }
};

// `text` as UTF-8.
TypedNumber ReadTypedNumber(std::string_view text, const NumberField& field);

}  // namespace footstation
