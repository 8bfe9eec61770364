// footctl metrics: the balance measures of a recording's data file, or of a span of it.

#include <cstdio>
#include <string>

#include "footctl/command.h"
#include "footctl/measures_output.h"
#include "footctl/recording_report.h"
#include "platform/folders.h"
#include "recordings/trial_keeper.h"
#include "review/calibrated_load.h"
#include "review/trial_csv.h"

namespace footctl {
namespace {

// Works out the balance measures of one recording and prints them as a text table or as one JSON
// object. A static registration object enters the command under its name, and Run then does the
// work in a straight line: options, span, file, measures, kilograms, output. The measures come
// from shared code; what is added here is the conversion to kilograms with the calibration kept
// beside the data file. KgLoads carries that result to either KgText, whose text follows the
// shared table, or WithKg, which splices extra members into JSON that is already finished.
const std::string kUsage = std::string(
                               "usage: footctl metrics FILE [--from S] [--to S] [--plate-size WxL] [--plate-distance CM] [--json]\n"
                               "\n"
                               "Prints the balance measures of a recording's data file (50 samples a second): for the\n"
                               "left foot's, the right foot's and both feet's centre of pressure in cm (x sideways, y\n"
                               "forwards) the mean, standard deviation and range of x and y, the mean and RMS distance\n"
                               "from the mean point, the path length, the mean velocity (also sideways and front-back),\n"
                               "the 95 % prediction ellipse's area, semi-axes and angle, the sway area per second and the\n"
                               "mean frequency; of the sway's power spectrum (Welch's method, Hann segments of half the\n"
                               "span overlapping by half, x and y added) the total power, the spectral mean, centroidal,\n"
                               "median and 95 % power frequencies, the frequency dispersion, and the median frequency of\n"
                               "x and of y alone; and the load: the left share of\n"
                               "the total in percent with its standard deviation, and the mean loads in total units;\n"
                               "with the calibration the recording was made with (its data file's side file\n"
                               "<file>.meta, see footctl calibrate) also in kg.\n"
                               "Only samples in which a foot carries load count for it. A measure that the span cannot\n"
                               "give (too few samples, no load) reads \"-\" (null in JSON). Where a plate was silent or\n"
                               "its journal damaged (the spans in <name>.silent beside the data file) its samples hold\n"
                               "its last values: they are left out of that foot's and both feet's measures and of the\n"
                               "load, and the output names the spans with their times and the samples left out.\n"
                               "\n"
                               ) +
                           kSpanOptionsUsage + PlateOptionsUsage() +
                           "  --json               print one JSON object: {\"file\":…,\"span\":{…},\"plates\":{…},\n"
                           "                       \"left\":{…},\"right\":{…},\"combined\":{…},\"load\":{…},\n"
                           "                       \"calibration\":{\"leftKgPerUnit\",\"rightKgPerUnit\",\"date\"}|null};\n"
                           "                       \"load\" also holds \"leftMeanKg\", \"rightMeanKg\", \"bothMeanKg\"\n"
                           "                       (null without a calibration); \"calibrationNote\": why the side\n"
                           "                       file was refused, or how it differs from the catalogue's trial\n"
                           "                       (null when neither); each foot and \"load\" hold\n"
                           "                       \"leftOut\" (the samples left out), and \"leftOutSpans\" lists\n"
                           "                       {\"plate\",\"kind\",\"first\",\"end\",\"fromS\",\"toS\",\"samplesLeftOut\"}\n"
                           "\n"
                           "Exit status: 0 when the measures were printed, 1 when the file cannot be read or is not a\n"
                           "data file, 2 for a usage error.";

// Declared ahead of its definition because the registration object just below calls it, while the
// definition needs Run and so stands at the end.
Command MakeCommand();
// Built before main runs. Statics of one source file are initialised from top to bottom, so kUsage
// has to stay above this line: MakeCommand copies it, and would otherwise read a string not yet
// constructed.
const CommandRegistration registration(MakeCommand());

// The loads in kg and the calibration they were converted with (null without one).
struct KgLoads {
    // Each plate's calibration is optional on its own, so a recording may have both, one or
    // neither; KgText and WithKg handle all three cases.
    footstation::StationCalibration calibration;
    footstation::CalibratedLoads loads;
    // Empty when there is nothing to report. It is independent of the calibration: a note is
    // printed even if no plate is calibrated.
    std::string note;  // a refused side file, or one that differs from the catalogue's trial
};

// Each line returned ends with its own newline, because Run writes the text with fputs, which adds
// none.
std::string KgText(const KgLoads& kg) {
    const std::string note = kg.note.empty() ? std::string() : "  calibration: " + kg.note + "\n";
    // One calibrated plate is enough to go on to the table; the other plate's date then reads "-".
    if (!kg.calibration.left && !kg.calibration.right) return "  load in kg: not calibrated\n" + note;
    std::string t = "  load in kg (calibrated " + (kg.calibration.left ? kg.calibration.left->date : std::string("-")) +
                    " left, " + (kg.calibration.right ? kg.calibration.right->date : std::string("-")) + " right)\n";
    // std::pair deduces const char* for each label, so the three pairs have one type despite
    // labels of different length, and the braces can form a list to loop over.
    for (const auto& [label, value] : {std::pair{"mean left load (kg)", kg.loads.leftMeanKg},
                                       std::pair{"mean right load (kg)", kg.loads.rightMeanKg},
                                       std::pair{"mean load of both (kg)", kg.loads.bothMeanKg}})
        t += Padded(std::string("    ") + label, 36, false) + Padded(Cell(value, 2), 12, true) + "\n";
    return t + note;
}

// The measures' JSON with the kg members in its "load" object and the "calibration" member.
std::string WithKg(std::string json, const KgLoads& kg) {
    // A load without a value becomes the JSON word null, so the three kg members are present in
    // every case and a reader need not test for missing keys.
    auto number = [](const std::optional<double>& v) { return v ? JsonNumber(*v) : std::string("null"); };
    // Starts with a comma because it is put behind members already in the "load" object; that
    // object must therefore not be empty.
    const std::string members = ",\"leftMeanKg\":" + number(kg.loads.leftMeanKg) +
                                ",\"rightMeanKg\":" + number(kg.loads.rightMeanKg) +
                                ",\"bothMeanKg\":" + number(kg.loads.bothMeanKg);
    // "load" holds numbers and nulls only: its object ends at the first "}".
    const auto load = json.find("\"load\":{");
    // For example "load":{"a":1} becomes "load":{"a":1,"leftMeanKg":…}. If "load" ever gains a
    // nested object, the first "}" would be that object's and the kg members would land inside it.
    // Without a "load" object the text is left as it was.
    if (load != std::string::npos) json.insert(json.find('}', load), members);
    const footstation::StationCalibration& c = kg.calibration;
    std::string calibration = "null";
    if (c.left || c.right) {
        // A plate without calibration gets a null factor, while the date can still come from the
        // other plate.
        auto factor = [](const std::optional<footstation::PlateCalibration>& p) { return p ? JsonNumber(p->kgPerUnit) : std::string("null"); };
        // One date: the older plate's, which decides the calibration's age.
        std::string date = c.left ? c.left->date : c.right->date;
        // The dates are compared as text, which gives the older one only if they are written year
        // first with leading zeros. With a single calibrated plate the date chosen above stands.
        if (c.left && c.right && c.right->date < date) date = c.right->date;
        calibration = "{\"leftKgPerUnit\":" + factor(c.left) + ",\"rightKgPerUnit\":" + factor(c.right) +
                      ",\"date\":" + JsonString(date) + "}";
    }
    // Inserts before the last character, which must be the closing "}" of the whole object: the
    // JSON passed in may not end with a newline or a space. The size is read here, after the
    // "load" insertion has lengthened the text.
    json.insert(json.size() - 1, ",\"calibration\":" + calibration + ",\"calibrationNote\":" +
                                     (kg.note.empty() ? std::string("null") : JsonString(kg.note)));
    return json;
}

int Run(const std::vector<std::string>& args) {
    // The key has to equal the name given in MakeCommand.
    const Command& self = Commands().at("metrics");
    Options o(args, {kFromOption, kToOption, kPlateSizeOption, kPlateDistanceOption}, {"json"});
    if (!o.ok()) return UsageError(self, o.error());
    std::optional<double> from, to;
    // A helper's non-zero result is the exit status and ends the command at once; zero means go
    // on.
    if (const int code = SpanFromOptions(self, o, from, to)) return code;
    RecordingInput in;
    if (const int code = ReadRecordingInput(self, o, in)) return code;
    // The input is moved in here, so from this line on the file name and the geometry are read
    // from m.input, not from in.
    const Measured m = MeasureRecording(std::move(in), from, to);
    // Converted with the calibration the recording was made with (its data file's side file).
    KgLoads kg;
    const footstation::CsvTrial trial = footstation::CsvTrialOf(footstation::PathFromUtf8(m.input.file));
    kg.calibration = trial.calibration;
    kg.note = trial.calibrationNote;
    // Converts the loads already measured, so the kg figures cover the same span and leave out the
    // same samples as the loads in total units.
    kg.loads = footstation::MeasureLoadsKg(m.measures.load, kg.calibration);
    if (o.Has("json"))
        std::printf("%s\n", WithKg(MeasuresJson(m.input.file, m.measures, m.input.geometry), kg).c_str());
    else
        std::fputs((MeasuresText(m.input.file, m.measures, m.input.geometry) + KgText(kg)).c_str(), stdout);
    // A missing or refused calibration does not change the exit status; it shows only in the
    // output.
    return 0;
}

Command MakeCommand() { return {"metrics", "balance measures of a recording's data file", kUsage, Run}; }

}  // namespace
}  // namespace footctl
