/*
 * Turns what was typed into a field into either a number or a message saying why it was refused.
 * The text is trimmed, the field's unit is taken off its end, and the rest is copied into a string
 * with a plain sign and a decimal point for std::from_chars, which ignores the locale. The
 * whole-number and range checks come last, and the value is set only when they pass.
 */
#include "core/typed_number.h"

#include <charconv>
#include <cmath>

#include "core/number_format.h"

namespace footstation {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trimmed(std::string_view t) {
    while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
    return t;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithUnit(std::string_view t, std::string_view unit) {
    if (unit.empty() || t.size() < unit.size()) return false;
    const std::string_view end = t.substr(t.size() - unit.size());
    for (std::size_t i = 0; i < unit.size(); ++i)
        if (Lower(end[i]) != Lower(unit[i])) return false;
    return true;
}

std::string Bound(double v) { return FormatShortest(v); }

std::string RangeText(const NumberField& f) {
    return "from " + Bound(f.min) + " to " + Bound(f.max) + (f.unit.empty() ? std::string() : " " + std::string(f.unit));
}

}  // namespace

TypedNumber ReadTypedNumber(std::string_view text, const NumberField& field) {
    TypedNumber r;
    const std::string label(field.label);
    std::string_view t = Trimmed(text);
    if (t.empty()) {
        if (!field.optional) r.error = "Enter the " + label + " (" + RangeText(field) + ").";
        return r;
    }
    const std::string typed(t);
    // "30 s" leaves "30 ", which the second trim makes "30". A unit typed alone leaves nothing and
    // is refused below as unreadable.
    if (EndsWithUnit(t, field.unit)) t = Trimmed(t.substr(0, t.size() - field.unit.size()));
    // The sign: "-", or the minus sign U+2212 some keyboards and pastes give.
    std::string number;
    if (t.starts_with("\xE2\x88\x92")) {
        number = "-";
        t.remove_prefix(3);
    } else if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        // A "+" is dropped because std::from_chars accepts only a minus sign.
        if (t.front() == '-') number = "-";
        t.remove_prefix(1);
    }
    int separators = 0, digits = 0;
    bool readable = !t.empty();
    for (const char c : t) {
        if (c >= '0' && c <= '9') {
            number += c;
            ++digits;
        } else if (c == ',' || c == '.') {
            // "30,5" becomes "30.5"; the count refuses "1.000,5", which has two.
            number += '.';
            ++separators;
        } else {
            readable = false;
        }
    }
    double v = 0.0;
    if (readable && digits > 0 && separators <= 1) {
        // The end is compared so that a partly read text is refused; a number too large for a
        // double comes back as an error.
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::fixed);
        readable = ec == std::errc() && end == number.data() + number.size() && std::isfinite(v);
    } else {
        readable = false;
    }
    const std::string example = field.whole ? "1980" : "30 or 30,5";
    if (!readable) {
        r.error = "\"" + typed + "\" is not a" + (field.whole ? " whole number" : " number") +
                  (field.unit.empty() ? std::string() : " of " + std::string(field.unit)) + " (for example " + example + ").";
        return r;
    }
    if (field.whole && v != std::floor(v)) {
        r.error = "The " + label + " is a whole number, not " + typed + ".";
        return r;
    }
    // Written as a negation so that a limit that is not a number refuses the value too.
    if (!(v >= field.min && v <= field.max)) {
        r.error = "The " + label + " must be " + RangeText(field) + ", not " + typed + ".";
        return r;
    }
    r.value = v;
    return r;
}

}  // namespace footstation
