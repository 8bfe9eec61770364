#include "measure/plate_calibration.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/frame_loop.h"
#include "core/json_text.h"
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
    }
    return "";
}

PlateTotalReading EvaluateTotals(const std::vector<float>& totals, std::size_t steps, const CalibrationSettings& s) {
    PlateTotalReading r;
    r.steps = steps;
    r.samples = totals.size();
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
    if (!std::isfinite(r.meanUnits) || !(r.spreadUnits <= s.steadyToleranceUnits))
        r.refusal = CalibrationRefusal::Unsteady;
    else if (hi >= s.saturationUnits)
        r.refusal = CalibrationRefusal::Saturated;
    else
        r.refusal = CalibrationRefusal::None;
    return r;
}

PlateFactor CalibrationFactor(double emptyUnits, double loadedUnits, double massKg, const CalibrationSettings& s) {
    if (!(massKg > 0.0) || !std::isfinite(massKg)) return {CalibrationRefusal::BadMass, 0.0};
    const double difference = loadedUnits - emptyUnits;
    if (!(difference >= s.minimumDifferenceUnits)) return {CalibrationRefusal::TooSmall, 0.0};
    return {CalibrationRefusal::None, massKg / difference};
}

std::string IsoDateTime(const LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::optional<int> DaysSince(std::string_view isoDate, const LocalDateTime& now) {
    int y = 0, m = 0, d = 0;
    auto number = [&](std::size_t at, std::size_t len, int& out) {
        if (isoDate.size() < at + len) return false;
        const auto [p, ec] = std::from_chars(isoDate.data() + at, isoDate.data() + at + len, out);
        return ec == std::errc() && p == isoDate.data() + at + len;
    };
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d) || isoDate[4] != '-' || isoDate[7] != '-')
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day then{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    const year_month_day today{year{now.year}, month{static_cast<unsigned>(now.month)},
                               day{static_cast<unsigned>(now.day)}};
    if (!then.ok() || !today.ok()) return std::nullopt;
    return static_cast<int>((sys_days{today} - sys_days{then}).count());
}

bool CalibrationIsOld(const StationCalibration& c, const LocalDateTime& now, int maxAgeDays) {
    for (const auto* plate : {&c.left, &c.right}) {
        if (!*plate) return true;
        const std::optional<int> days = DaysSince((*plate)->date, now);
        if (!days || *days > maxAgeDays) return true;
    }
    return false;
}

namespace {

std::string PlateJson(const std::optional<PlateCalibration>& p) {
    if (!p) return "null";
    return "{\"kgPerUnit\":" + JsonNumber(p->kgPerUnit) + ",\"date\":" + JsonString(p->date) + "}";
}

std::optional<PlateCalibration> ReadPlate(simdjson::ondemand::value value) {
    if (value.is_null()) return std::nullopt;
    simdjson::ondemand::object object;
    if (value.get_object().get(object)) return std::nullopt;
    PlateCalibration p;
    bool haveFactor = false;
    for (auto field : object) {
        std::string_view key;
        if (field.unescaped_key().get(key)) return std::nullopt;
        if (key == "kgPerUnit") {
            double k = 0;
            if (field.value().get_double().get(k)) return std::nullopt;
            p.kgPerUnit = k;
            haveFactor = std::isfinite(k) && k > 0;
        } else if (key == "date") {
            std::string_view d;
            if (field.value().get_string().get(d)) return std::nullopt;
            p.date = std::string(d);
        }
    }
    if (!haveFactor) return std::nullopt;
    return p;
}

}  // namespace

std::string CalibrationJson(const StationCalibration& c) {
    return "{\"left\":" + PlateJson(c.left) + ",\"right\":" + PlateJson(c.right) + "}";
}

namespace {

StationCalibration ReadCalibration(simdjson::ondemand::object object) {
    StationCalibration c;
    for (auto field : object) {
        const std::string_view key = field.unescaped_key();
        if (key == "left") c.left = ReadPlate(field.value());
        else if (key == "right") c.right = ReadPlate(field.value());
    }
    return c;
}

}  // namespace

std::optional<StationCalibration> ParseCalibrationJson(std::string_view json) {
    try {
        simdjson::ondemand::parser parser;
        const simdjson::padded_string padded(json);
        simdjson::ondemand::document doc = parser.iterate(padded);
        return ReadCalibration(doc.get_object());
    } catch (const simdjson::simdjson_error&) {
        return std::nullopt;
    }
}

std::string CalibrationFileText(const StationCalibration& calibration) {
    return "{\"calibration\":" + CalibrationJson(calibration) + "}\n";
}

StationCalibration ParseCalibrationFile(std::string_view text) {
    try {
        simdjson::ondemand::parser parser;
        const simdjson::padded_string padded(text);
        simdjson::ondemand::document doc = parser.iterate(padded);
        for (auto field : doc.get_object()) {
            if (std::string_view(field.unescaped_key()) != "calibration") continue;
            simdjson::ondemand::value value = field.value();
            if (value.is_null()) return {};
            return ReadCalibration(value.get_object());
        }
    } catch (const simdjson::simdjson_error&) {
    }
    return {};
}

std::filesystem::path SettingsFilePath(const std::filesystem::path& dataRoot) { return dataRoot / "settings.json"; }

namespace {

std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

StationSettings LoadSettings(const std::filesystem::path& dataRoot) {
    StationSettings settings;
    if (dataRoot.empty()) return settings;
    const std::optional<std::string> text = ReadWhole(SettingsFilePath(dataRoot));
    if (!text) return settings;
    settings.calibration = ParseCalibrationFile(*text);
    try {
        simdjson::ondemand::parser parser;
        const simdjson::padded_string padded(*text);
        simdjson::ondemand::document doc = parser.iterate(padded);
        for (auto field : doc.get_object()) {
            if (std::string_view(field.unescaped_key()) != "empty") continue;
            for (auto plate : field.value().get_object()) {
                const std::string_view key = plate.unescaped_key();
                double units = 0;
                if (plate.value().get_double().get(units) || !std::isfinite(units)) continue;
                if (key == "left") settings.emptyLeft = units;
                else if (key == "right") settings.emptyRight = units;
            }
        }
    } catch (const simdjson::simdjson_error&) {
    }
    return settings;
}

std::string SaveSettings(const std::filesystem::path& dataRoot, const StationSettings& settings) {
    if (dataRoot.empty()) return "there is no data root";
    std::error_code ec;
    std::filesystem::create_directories(dataRoot, ec);
    const std::filesystem::path target = SettingsFilePath(dataRoot);
    auto optional = [](const std::optional<double>& v) { return v ? JsonNumber(*v) : std::string("null"); };
    const std::string content = "{\"calibration\":" + CalibrationJson(settings.calibration) +
                                ",\"empty\":{\"left\":" + optional(settings.emptyLeft) +
                                ",\"right\":" + optional(settings.emptyRight) + "}}\n";
    return ReplaceWholeFile(target, content);
}

StationCalibration LoadCalibration(const std::filesystem::path& dataRoot) { return LoadSettings(dataRoot).calibration; }

std::string SaveCalibration(const std::filesystem::path& dataRoot, const StationCalibration& calibration) {
    StationSettings settings = LoadSettings(dataRoot);
    settings.calibration = calibration;
    return SaveSettings(dataRoot, settings);
}

double PlateTotalSampler::Progress() const {
    if (!running_ || wanted_ == 0) return result ? 1.0 : 0.0;
    return static_cast<double>(steps_) / static_cast<double>(wanted_);
}

void PlateTotalSampler::Begin() {
    const double dt = Loop() ? Loop()->fixedDeltaTime : 0.02;
    wanted_ = static_cast<std::size_t>(std::llround(settings.steadySeconds / dt));
    if (wanted_ == 0) wanted_ = 1;
    steps_ = 0;
    totals_.clear();
    result.reset();
    lastCount_ = engine ? engine->ReadingsTaken(left) : 0;
    running_ = true;
}

void PlateTotalSampler::FixedUpdate() {
    if (!running_) return;
    ++steps_;
    const std::uint64_t count = engine ? engine->ReadingsTaken(left) : 0;
    if (count != lastCount_) {
        const float total = left ? engine->zuojiaoSum + engine->zuojiaoRectify : engine->youjiaoSum + engine->youjiaoRectify;
        totals_.push_back(total);
    }
    lastCount_ = count;
    if (steps_ < wanted_) return;
    running_ = false;
    result = EvaluateTotals(totals_, steps_, settings);
}

}  // namespace footstation
