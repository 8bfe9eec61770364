/*
 * Turns a plate's totals into a factor in kg per unit, and keeps the factors and empty readings in
 * a JSON settings file. PlateTotalSampler gathers totals over fixed steps and EvaluateTotals
 * accepts or refuses them; JudgeFactor then sets an empty and a loaded value against the mass. All
 * reading of JSON goes through ReadSettingsText, whose helpers throw Refused and which returns an
 * error text with otherwise fresh settings, so a text is taken whole or not at all. The
 * installation's factor ranges are shared state behind a mutex, copied into the settings on
 * request.
 */
#include "measure/plate_calibration.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "core/frame_loop.h"
#include "core/json_text.h"
#include "core/log.h"
#include "core/number_format.h"
#include "platform/file_fetch.h"
#include "platform/folders.h"
#include "measure/weighing_scale_capture_ui.h"
#include "storage/new_file.h"

namespace footstation {

std::string_view CalibrationRefusalText(CalibrationRefusal refusal) {
    switch (refusal) {
    case CalibrationRefusal::None: return "";
    case CalibrationRefusal::Silent: return "the plate sends nothing: check its cable and power";
    case CalibrationRefusal::Unsteady: return "the readings are not steady: keep the plate still and try again";
    case CalibrationRefusal::Saturated: return "the plate is at the top of its range: use a smaller mass";
    case CalibrationRefusal::TooSmall: return "the mass barely changes the reading: use a larger mass";
    case CalibrationRefusal::BadMass: return "the mass must be above 0 kg";
    case CalibrationRefusal::OutOfRange: return "the factor is outside the plate's plausible range: is the mass right?";
    case CalibrationRefusal::StaleEmpty: return "the empty reading is too old: take it again";
    }
    return "";
}

// Refuses in a fixed order: too few totals, then unsteady, then saturated. The mean and spread are
// filled in before the last two checks, so those refusals still carry them, while Silent returns
// without them.
PlateTotalReading EvaluateTotals(const std::vector<float>& totals, std::size_t steps, const CalibrationSettings& s) {
    PlateTotalReading r;
    r.steps = steps;
    r.samples = totals.size();
    // At least half of the steps must have brought a total: 50 steps need 25, and 24 are refused.
    // The test for empty stands on its own because with 0 steps the comparison would pass, and the
    // code below reads the first total and divides by the count.
    if (totals.empty() || totals.size() * 2 < steps) {
        r.refusal = CalibrationRefusal::Silent;
        return r;
    }
    double sum = 0.0;
    float lo = totals.front(), hi = totals.front();
    for (const float t : totals) {
        sum += t;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    r.meanUnits = sum / static_cast<double>(totals.size());
    r.spreadUnits = static_cast<double>(hi) - static_cast<double>(lo);
    // The negated comparison refuses a NaN spread as well, which a plain "greater than" would let
    // through.
    if (!std::isfinite(r.meanUnits) || !(r.spreadUnits <= s.steadyToleranceUnits))
        r.refusal = CalibrationRefusal::Unsteady;
    else if (hi >= s.saturationUnits)
        r.refusal = CalibrationRefusal::Saturated;
    else
        r.refusal = CalibrationRefusal::None;
    return r;
}

// The factor is the mass over the rise from empty to loaded: 20 kg with a rise from 5 to 45 units
// gives 0.5 kg per unit. A refusal comes with a factor of 0, so the refusal must be looked at
// before the factor is used.
PlateFactor CalibrationFactor(double emptyUnits, double loadedUnits, double massKg, const CalibrationSettings& s,
                              const PlateFactorRange& range) {
    if (!(massKg > 0.0) || !std::isfinite(massKg)) return {CalibrationRefusal::BadMass, 0.0};
    const double difference = loadedUnits - emptyUnits;
    // Written as a negation so that a NaN difference is refused too. With a minimum above 0, this
    // also keeps the division below from meeting zero or a negative rise.
    if (!(difference >= s.minimumDifferenceUnits)) return {CalibrationRefusal::TooSmall, 0.0};
    const double k = massKg / difference;
    if (!range.Contains(k)) return {CalibrationRefusal::OutOfRange, 0.0};
    return {CalibrationRefusal::None, k};
}

// For a four-digit year this is the 19-character form that ParseDateTime reads back. It carries no
// time zone.
std::string IsoDateTime(const LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// Counts calendar days from the first ten characters and ignores the time of day, so one minute
// before midnight to one minute after is 1 day. A later date than `now` gives a negative count,
// and a malformed or impossible date gives none.
std::optional<int> DaysSince(std::string_view isoDate, const LocalDateTime& now) {
    int y = 0, m = 0, d = 0;
    auto number = [&](std::size_t at, std::size_t len, int& out) {
        if (isoDate.size() < at + len) return false;
        const auto [p, ec] = std::from_chars(isoDate.data() + at, isoDate.data() + at + len, out);
        return ec == std::errc() && p == isoDate.data() + at + len;
    };
    // The number checks come first because they test the length; by the time characters 4 and 7
    // are looked at, ten characters are known to exist.
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d) || isoDate[4] != '-' || isoDate[7] != '-')
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day then{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    const year_month_day today{year{now.year}, month{static_cast<unsigned>(now.month)},
                               day{static_cast<unsigned>(now.day)}};
    if (!then.ok() || !today.ok()) return std::nullopt;
    return static_cast<int>((sys_days{today} - sys_days{then}).count());
}

// A plate without a calibration, or with a date that cannot be read, counts as old. An age equal
// to maxAgeDays does not: with a limit of 30, day 30 passes and day 31 is old.
bool CalibrationIsOld(const StationCalibration& c, const LocalDateTime& now, int maxAgeDays) {
    for (const auto* plate : {&c.left, &c.right}) {
        if (!*plate) return true;
        const std::optional<int> days = DaysSince((*plate)->date, now);
        if (!days || *days > maxAgeDays) return true;
    }
    return false;
}

namespace {

// The "loads" key is written just for plates whose loads are in kg; ReadPlate sets the flag when
// it meets the key.
std::string PlateJson(const std::optional<PlateCalibration>& p) {
    if (!p) return "null";
    return "{\"kgPerUnit\":" + JsonNumber(p->kgPerUnit) + ",\"date\":" + JsonString(p->date) +
           (p->loadsInKg ? ",\"loads\":\"kg\"}" : "}");
}

// Why a file is refused, thrown from deep inside its reading.
struct Refused {
    std::string reason;
};

// Each key of one object once: a second one would decide the value by the order of reading.
class Keys {
public:
    // Callers hand over each key before looking at its name, so a repeated unknown key is refused
    // as well. The keys are kept as copies and do not depend on the parser's buffer.
    void Take(std::string_view key) {
        if (std::find(seen_.begin(), seen_.end(), key) != seen_.end())
            throw Refused{"the key \"" + std::string(key) + "\" appears twice in one object"};
        seen_.emplace_back(key);
    }

private:
    std::vector<std::string> seen_;
};

struct ParsedDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Takes the form with seconds and nothing after them, neither a fraction nor a zone. The calendar
// is checked too, so 30 February gives none.
std::optional<ParsedDateTime> ParseDateTime(std::string_view text) {
    ParsedDateTime t;
    auto number = [&](std::size_t at, std::size_t len, int& out) {
        if (text.size() < at + len) return false;
        const auto [p, ec] = std::from_chars(text.data() + at, text.data() + at + len, out);
        return ec == std::errc() && p == text.data() + at + len;
    };
    // The length is tested first, which makes the fixed positions after it valid to read.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!number(0, 4, t.year) || !number(5, 2, t.month) || !number(8, 2, t.day) || !number(11, 2, t.hour) ||
        !number(14, 2, t.minute) || !number(17, 2, t.second))
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}};
    // Second 60 is let through, as a leap second is written that way.
    if (!date.ok() || t.hour > 23 || t.minute > 59 || t.second > 60) return std::nullopt;
    return t;
}

// Treats the local time as if it were UTC, so the value is meant for differences between two such
// times. The date must already have been checked.
double SecondsOf(const ParsedDateTime& t) {
    using namespace std::chrono;
    const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}};
    return static_cast<double>(sys_days{date}.time_since_epoch().count()) * 86400.0 + t.hour * 3600.0 + t.minute * 60.0 +
           t.second;
}

// Returns a copy, because the view points into storage of the parser, which is gone once
// ReadSettingsText returns.
std::string ReadDate(simdjson::ondemand::value value, const std::string& what) {
    std::string_view d;
    // get() gives back an error code, so a true condition here and in the other readers means that
    // the value had another type or was broken.
    if (value.get_string().get(d)) throw Refused{what + " is not a text"};
    if (!ParseDateTime(d)) throw Refused{what + " \"" + std::string(d) + "\" is not a date and time"};
    return std::string(d);
}

double ReadNumber(simdjson::ondemand::value value, const std::string& what) {
    double v = 0;
    if (value.get_double().get(v)) throw Refused{what + " is not a number"};
    if (!std::isfinite(v)) throw Refused{what + " is not a finite number"};
    return v;
}

// A null plate is an uncalibrated one and no error. An object must hold both a factor and a date;
// other unknown keys are passed over, but still may not repeat.
std::optional<PlateCalibration> ReadPlate(simdjson::ondemand::value value, bool left, const CalibrationSettings& limits) {
    if (value.is_null()) return std::nullopt;
    const std::string side = left ? "the left plate's" : "the right plate's";
    simdjson::ondemand::object object;
    if (value.get_object().get(object)) throw Refused{side + " calibration is not an object"};
    PlateCalibration p;
    bool haveFactor = false, haveDate = false;
    Keys keys;
    for (auto field : object) {
        // Broken JSON makes this conversion throw simdjson_error, which ReadSettingsText catches
        // beside Refused.
        const std::string_view key = field.unescaped_key();
        keys.Take(key);
        if (key == "kgPerUnit") {
            p.kgPerUnit = ReadNumber(field.value(), side + " factor");
            haveFactor = true;
        } else if (key == "date") {
            p.date = ReadDate(field.value(), side + " calibration date");
            haveDate = true;
        } else if (key == "loads") {
            std::string_view loads;
            if (field.value().get_string().get(loads) || loads != "kg") throw Refused{side + " loads are not \"kg\""};
            p.loadsInKg = true;
        }
    }
    if (!haveFactor) throw Refused{side + " calibration has no factor"};
    // Judged after the loop because "loads" may follow "kgPerUnit" in the text. Loads in kg need a
    // factor of exactly 1 and skip the range check; otherwise the factor must lie in that plate's
    // own range.
    if (p.loadsInKg) {
        if (p.kgPerUnit != 1.0)
            throw Refused{side + " loads are in kg, so its factor is 1, not " + JsonNumber(p.kgPerUnit)};
    } else if (const PlateFactorRange& range = limits.Range(left); !range.Contains(p.kgPerUnit)) {
        throw Refused{side + " factor " + JsonNumber(p.kgPerUnit) + " is outside its plausible " + range.Text()};
    }
    if (!haveDate) throw Refused{side + " calibration has no date"};
    return p;
}

// A side that is null or absent leaves that plate without a calibration. A refusal in one plate
// passes straight through here and so refuses the other one too.
StationCalibration ReadCalibration(simdjson::ondemand::value value, const CalibrationSettings& limits) {
    StationCalibration c;
    if (value.is_null()) return c;
    simdjson::ondemand::object object;
    if (value.get_object().get(object)) throw Refused{"the calibration is not an object"};
    Keys keys;
    for (auto field : object) {
        const std::string_view key = field.unescaped_key();
        keys.Take(key);
        if (key == "left") c.left = ReadPlate(field.value(), true, limits);
        else if (key == "right") c.right = ReadPlate(field.value(), false, limits);
    }
    return c;
}

std::optional<EmptyReading> ReadEmpty(simdjson::ondemand::value value, bool left, const CalibrationSettings& limits) {
    if (value.is_null()) return std::nullopt;
    const std::string side = left ? "the left plate's empty reading" : "the right plate's empty reading";
    EmptyReading e;
    // Both ends are allowed: 0 and the saturation value itself pass.
    auto check = [&](double units) {
        if (units < 0 || units > limits.saturationUnits)
            throw Refused{side + " " + JsonNumber(units) + " is outside 0 … " + JsonNumber(limits.saturationUnits) + " units"};
        return units;
    };
    simdjson::ondemand::json_type type;
    // Asking for the type does not consume the value, so it can still be read below as a number or
    // as an object.
    if (value.type().get(type)) throw Refused{side + " cannot be read"};
    if (type == simdjson::ondemand::json_type::number) {  // an earlier form, without a date: to be taken again
        e.units = check(ReadNumber(value, side));
        return e;
    }
    simdjson::ondemand::object object;
    if (value.get_object().get(object)) throw Refused{side + " is not an object"};
    Keys keys;
    bool haveUnits = false;
    for (auto field : object) {
        const std::string_view key = field.unescaped_key();
        keys.Take(key);
        if (key == "units") {
            e.units = check(ReadNumber(field.value(), side));
            haveUnits = true;
        } else if (key == "date") {
            e.date = ReadDate(field.value(), side + "'s date");
        }
    }
    // The units are required, the date is not: EmptyReadingProblem later turns down a reading
    // whose date cannot be parsed.
    if (!haveUnits) throw Refused{side + " has no units"};
    return e;
}

// The settings file's form, of which a side file uses "calibration" alone.
StationSettings ReadSettingsText(std::string_view text, const CalibrationSettings& limits) {
    StationSettings settings;
    try {
        simdjson::ondemand::parser parser;
        // simdjson may read some bytes past the end of the text, so it needs this padded copy. The
        // copy and the parser must outlive every value taken from them, which holds as long as the
        // helpers return their own copies.
        const simdjson::padded_string padded(text);
        simdjson::ondemand::document doc = parser.iterate(padded);
        simdjson::ondemand::object top;
        if (const auto error = doc.get_object().get(top))
            throw Refused{std::string("it is not a JSON object (") + simdjson::error_message(error) + ")"};
        Keys keys;
        for (auto field : top) {
            const std::string_view key = field.unescaped_key();
            keys.Take(key);
            if (key == "calibration") {
                settings.calibration = ReadCalibration(field.value(), limits);
            } else if (key == "empty") {
                simdjson::ondemand::value value = field.value();
                // A null here means the same as an absent key: neither plate has an empty reading.
                if (value.is_null()) continue;
                simdjson::ondemand::object object;
                if (value.get_object().get(object)) throw Refused{"the empty readings are not an object"};
                Keys plates;
                for (auto plate : object) {
                    const std::string_view side = plate.unescaped_key();
                    plates.Take(side);
                    if (side == "left") settings.emptyLeft = ReadEmpty(plate.value(), true, limits);
                    else if (side == "right") settings.emptyRight = ReadEmpty(plate.value(), false, limits);
                }
            }
        }
    } catch (const Refused& r) {
        // Starts from fresh settings so that nothing read before the refusal survives: a good left
        // plate is dropped when the right one is refused.
        StationSettings refused;
        refused.error = r.reason;
        return refused;
    } catch (const simdjson::simdjson_error& e) {
        StationSettings refused;
        refused.error = std::string("it is not the station's JSON: ") + e.what();
        return refused;
    }
    return settings;
}

}  // namespace

// Both ends belong to the range; NaN and the infinities do not.
bool PlateFactorRange::Contains(double k) const { return std::isfinite(k) && k >= minKgPerUnit && k <= maxKgPerUnit; }

// The lower end must be above 0 and strictly below the upper one, so a range with equal ends is
// not valid.
bool PlateFactorRange::Valid() const {
    return std::isfinite(minKgPerUnit) && std::isfinite(maxKgPerUnit) && minKgPerUnit > 0 && minKgPerUnit < maxKgPerUnit;
}

std::string PlateFactorRange::Text() const { return JsonNumber(minKgPerUnit) + " … " + JsonNumber(maxKgPerUnit) + " kg per unit"; }

// Reads "min:max", such as "0.05:0.2". Either side must be a number to its last character, so a
// blank, a unit or a second colon gives none, as does a range that is not valid.
std::optional<PlateFactorRange> ParsePlateFactorRange(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    PlateFactorRange r;
    auto number = [](std::string_view t, double& out) {
        const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return ec == std::errc() && p == t.data() + t.size() && !t.empty();
    };
    if (!number(text.substr(0, colon), r.minKgPerUnit) || !number(text.substr(colon + 1), r.maxKgPerUnit) || !r.Valid())
        return std::nullopt;
    return r;
}

namespace {
std::mutex gRangesMutex;
PlateFactorRange gLeftRange, gRightRange;  // guarded by gRangesMutex
}  // namespace

void SetInstallationFactorRanges(const PlateFactorRange& left, const PlateFactorRange& right) {
    // One lock covers both writes, so InstallationCalibrationSettings cannot pair the left range
    // of one call with the right range of another.
    std::lock_guard lock(gRangesMutex);
    gLeftRange = left;
    gRightRange = right;
}

// Hands out a copy: ranges set later do not reach settings already returned.
CalibrationSettings InstallationCalibrationSettings() {
    CalibrationSettings s;
    std::lock_guard lock(gRangesMutex);
    s.leftRange = gLeftRange;
    s.rightRange = gRightRange;
    return s;
}

// Negative when the given time lies after `now`, and none when ParseDateTime refuses the text.
std::optional<double> SecondsSince(std::string_view isoDateTime, const LocalDateTime& now) {
    const std::optional<ParsedDateTime> then = ParseDateTime(isoDateTime);
    if (!then) return std::nullopt;
    const ParsedDateTime n{now.year, now.month, now.day, now.hour, now.minute, now.second};
    return SecondsOf(n) - SecondsOf(*then);
}

// A refusal fills `reason`. An accepted factor that moved too far from the last one fills
// `question` instead and still comes back in `factor`, so the caller has to look at both texts
// before keeping it.
FactorVerdict JudgeFactor(bool left, double emptyUnits, double loadedUnits, double massKg,
                          const std::optional<PlateCalibration>& last, const CalibrationSettings& s) {
    FactorVerdict v;
    const PlateFactorRange& range = s.Range(left);
    const std::string side = left ? "left" : "right";
    v.factor = CalibrationFactor(emptyUnits, loadedUnits, massKg, s, range);
    if (v.factor.refusal == CalibrationRefusal::OutOfRange) {
        // The refusal came back with a factor of 0, so the factor is worked out again for the
        // message. The difference has already passed the minimum check by this point.
        const double k = massKg / (loadedUnits - emptyUnits);
        v.reason = "a factor of " + JsonNumber(k) + " kg per unit is outside the " + side + " plate's plausible " +
                   range.Text() + ": is " + JsonNumber(massKg) + " kg the mass on the plate?";
        return v;
    }
    if (!v.factor.ok()) {
        v.reason = std::string(CalibrationRefusalText(v.factor.refusal));
        return v;
    }
    if (last && last->kgPerUnit > 0) {
        // The change is relative to the last factor: from 0.10 to 0.12 it is 0.2, shown as +20 %.
        // Without an earlier factor above 0 there is nothing to compare, and no question arises.
        v.changeFraction = v.factor.kgPerUnit / last->kgPerUnit - 1.0;
        if (std::abs(v.changeFraction) > s.maxChangeFraction) {
            const double percent = std::round(v.changeFraction * 100.0);
            v.question = "the " + side + " plate's factor would change by " + (percent > 0 ? "+" : "") +
                         FormatF0(percent) + " %, from " + JsonNumber(last->kgPerUnit) + " kg per unit (" + last->date +
                         ") to " + JsonNumber(v.factor.kgPerUnit) + ": keep the new factor?";
        }
    }
    return v;
}

std::string CalibrationJson(const StationCalibration& c) {
    return "{\"left\":" + PlateJson(c.left) + ",\"right\":" + PlateJson(c.right) + "}";
}

// Wraps the bare object in the settings form so that the same reader and the same refusals apply.
// The text "null" is accepted and gives a calibration without plates, whereas a refused text gives
// none.
std::optional<StationCalibration> ParseCalibrationJson(std::string_view json) {
    const std::string text = "{\"calibration\":" + std::string(json) + "}";
    const CalibrationFileRead read = ReadCalibrationText(text);
    if (!read.error.empty()) return std::nullopt;
    return read.calibration;
}

std::string CalibrationFileText(const StationCalibration& calibration) {
    return "{\"calibration\":" + CalibrationJson(calibration) + "}\n";
}

// The empty readings are read and then dropped, so a fault in the "empty" part refuses the
// calibration as well.
CalibrationFileRead ReadCalibrationText(std::string_view text, const CalibrationSettings& limits) {
    StationSettings settings = ReadSettingsText(text, limits);
    CalibrationFileRead read;
    read.calibration = settings.calibration;
    read.error = settings.error;
    return read;
}

// A refused text gives a calibration without plates, and the reason is lost; ReadCalibrationText
// keeps it.
StationCalibration ParseCalibrationFile(std::string_view text) { return ReadCalibrationText(text).calibration; }

CalibrationFileRead ReadCalibrationFileAt(const std::filesystem::path& path, const CalibrationSettings& limits) {
    CalibrationFileRead read;
    const FetchedText text = ReadWholeFile(path, kMaxCalibrationFileBytes);
    read.missing = text.missing;
    // An absent file is told by `missing` alone, with `error` left empty, so callers can tell it
    // from a file that cannot be used.
    if (read.missing) return read;
    if (!text.error.empty()) {
        read.error = text.error;
        return read;
    }
    read = ReadCalibrationText(text.text, limits);
    if (!read.error.empty()) read.error = PathToUtf8(path) + " cannot be used: " + read.error;
    return read;
}

std::string PlateCalibrationText(const std::optional<PlateCalibration>& p) {
    return p ? JsonNumber(p->kgPerUnit) + " kg per unit (" + p->date + ")" : std::string("none");
}

// Gives an empty text when both plates agree. Factors are compared exactly, with no tolerance, and
// the dates as text.
std::string CalibrationDifference(const StationCalibration& side, const StationCalibration& catalogue) {
    std::string text;
    for (const bool left : {true, false}) {
        const auto& a = left ? side.left : side.right;
        const auto& b = left ? catalogue.left : catalogue.right;
        // The catalogue keeps a plate's factor and date (not whether its loads were kilograms already).
        if (a.has_value() == b.has_value() && (!a || (a->kgPerUnit == b->kgPerUnit && a->date == b->date))) continue;
        if (!text.empty()) text += "; ";
        text += std::string(left ? "left " : "right ") + PlateCalibrationText(a) + " in the side file, " +
                PlateCalibrationText(b) + " in the catalogue";
    }
    return text;
}

// The tolerance is a fraction of the registered mass: 77 kg against 70 kg is 0.1 off, which warns
// at a tolerance of 0.05 and reads +10 %. Without a registered mass above 0, or with a live weight
// that is not finite, the text is empty.
std::string BodyWeightWarning(double liveKg, double registeredKg, double tolerance, bool brief) {
    if (!(registeredKg > 0) || !std::isfinite(liveKg)) return {};
    const double off = liveKg / registeredKg - 1.0;
    if (!(std::abs(off) > tolerance)) return {};
    const double percent = std::round(off * 100.0);
    if (brief)
        return "Weighs " + FormatF1(liveKg) + " kg, registered " + FormatF1(registeredKg) + " kg (" + (percent > 0 ? "+" : "") +
               FormatF0(percent) + " %)";
    return "the plates weigh " + FormatF1(liveKg) + " kg, the subject's registered body mass is " + FormatF1(registeredKg) +
           " kg (" + (percent > 0 ? "+" : "") + FormatF0(percent) + " %): check the calibration and the subject";
}

std::filesystem::path SettingsFilePath(const std::filesystem::path& dataRoot) { return dataRoot / "settings.json"; }

// An empty root or an absent file gives default settings and no error. Other failures set `error`
// and are logged, and the plates then have no calibration.
StationSettings LoadSettings(const std::filesystem::path& dataRoot, const CalibrationSettings& limits) {
    StationSettings settings;
    if (dataRoot.empty()) return settings;
    const std::filesystem::path path = SettingsFilePath(dataRoot);
    const FetchedText text = ReadWholeFile(path, kMaxCalibrationFileBytes);
    if (text.missing) return settings;
    if (!text.error.empty()) {
        settings.error = text.error;
    } else {
        settings = ReadSettingsText(text.text, limits);
        if (!settings.error.empty()) settings.error = PathToUtf8(path) + " cannot be used: " + settings.error;
    }
    if (!settings.error.empty())
        Log::Error("settings: " + settings.error + "; the plates read in units until they are calibrated again");
    return settings;
}

std::string SaveSettings(const std::filesystem::path& dataRoot, const StationSettings& settings) {
    if (dataRoot.empty()) return "there is no data root";
    std::error_code ec;
    // This overload reports through the error code instead of throwing.
    std::filesystem::create_directories(dataRoot, ec);
    const std::filesystem::path target = SettingsFilePath(dataRoot);
    auto empty = [](const std::optional<EmptyReading>& e) {
        return e ? "{\"units\":" + JsonNumber(e->units) + ",\"date\":" + JsonString(e->date) + "}" : std::string("null");
    };
    // An absent plate or reading is written as null, which the reader takes back as none.
    const std::string content = "{\"calibration\":" + CalibrationJson(settings.calibration) + ",\"empty\":{\"left\":" +
                                empty(settings.emptyLeft) + ",\"right\":" + empty(settings.emptyRight) + "}}\n";
    return ReplaceWholeFile(target, content);
}

StationCalibration LoadCalibration(const std::filesystem::path& dataRoot, const CalibrationSettings& limits) {
    return LoadSettings(dataRoot, limits).calibration;
}

std::string SaveCalibration(const std::filesystem::path& dataRoot, const StationCalibration& calibration) {
    // The whole file is rewritten, so the settings are loaded first to carry the empty readings
    // over. The load's error is cleared below because it concerns the content being replaced.
    StationSettings settings = LoadSettings(dataRoot);
    settings.calibration = calibration;
    settings.error.clear();
    return SaveSettings(dataRoot, settings);
}

// An empty text means that the reading can be used; otherwise the text tells the operator what to
// do.
std::string EmptyReadingProblem(const std::optional<EmptyReading>& empty, const LocalDateTime& now,
                                const CalibrationSettings& s) {
    if (!empty) return "take the empty plate's reading first";
    const std::optional<double> age = SecondsSince(empty->date, now);
    if (!age) return "the empty reading has no date: take it again";
    // A reading up to a minute ahead of `now` still passes, which allows for a small step of the
    // clock. The max keeps the message from showing a negative age.
    if (*age < -60.0 || *age > s.maxEmptyAgeSeconds)
        return "the empty reading is " + FormatF0(std::max(0.0, *age) / 60.0) + " min old (at most " +
               FormatF0(s.maxEmptyAgeSeconds / 60.0) + " min): take it again, the plate's zero drifts";
    return {};
}

// Outside a run this is 1 with a result and 0 without. During a run it is the share of steps done,
// 25 of 50 being 0.5, whether or not those steps brought readings.
double PlateTotalSampler::Progress() const {
    if (!running_ || wanted_ == 0) return result ? 1.0 : 0.0;
    return static_cast<double>(steps_) / static_cast<double>(wanted_);
}

// May be called during a run: it drops the totals so far and the last result. With 1 s of steady
// time and a step of 0.02 s, 50 steps are wanted.
void PlateTotalSampler::Begin() {
    const double dt = Loop() ? Loop()->fixedDeltaTime : 0.02;
    wanted_ = static_cast<std::size_t>(std::llround(settings.steadySeconds / dt));
    // A time shorter than half a step rounds to 0; a run takes at least one step.
    if (wanted_ == 0) wanted_ = 1;
    steps_ = 0;
    totals_.clear();
    result.reset();
    // Starting from the present count keeps a reading taken before Begin out of the totals.
    lastCount_ = engine ? engine->ReadingsTaken(left) : 0;
    running_ = true;
}

void PlateTotalSampler::FixedUpdate() {
    if (!running_) return;
    ++steps_;
    const std::uint64_t count = engine ? engine->ReadingsTaken(left) : 0;
    // A changed count means that a reading arrived since the last step. Several within one step
    // add a single total, and a step without one adds none, which is how EvaluateTotals can tell a
    // silent plate.
    if (count != lastCount_) {
        const float total = left ? engine->zuojiaoSum + engine->zuojiaoRectify : engine->youjiaoSum + engine->youjiaoRectify;
        totals_.push_back(total);
    }
    lastCount_ = count;
    // The step that reaches the wanted number ends the run and judges it, so `result` holds a
    // value from then until the next Begin, even when the reading was refused.
    if (steps_ < wanted_) return;
    running_ = false;
    result = EvaluateTotals(totals_, steps_, settings);
}

}  // namespace footstation
