// footctl report: the PDF holds every figure footctl metrics and footctl compare print (read back
// with poppler's pdftotext), the pages, the header, and the files it never replaces.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "recordings/sqlite_catalogue.h"
#include "recordings/trial_keeper.h"
#include "report/trial_report.h"
#include "review/trial_condition.h"
#include "review/review_fixture.h"
#include "storage/data_file.h"
#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using test::kFootctl;
using test::RunCommand;
using test::ShellQuote;

// Runs the built footctl program and checks its PDF reports against what its metrics and compare
// commands print, then tests two helper functions directly. Report saves made-up recordings in a
// temporary folder, turns a PDF page back into laid-out text, and picks out the figures that
// follow a label. Both sides are split at white space, so padding and column widths do not matter.
// The expected figures come from footctl itself: the tests hold its outputs to each other, not the
// measures to known values.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

struct Report {
    test::TempDir dir;
    std::string Write(const std::string& name, const Pressure1& p) {
        const std::string file = (dir.path() / name).string();
        std::ofstream(file, std::ios::binary) << WriteDataFileText(p);
        return file;
    }
    // pdftotext -layout of the given pages.
    std::string Text(const std::string& pdf, int page) {
        // The page is both the first (-f) and the last (-l), and "-" sends the text to standard
        // output. 2>&1 adds the error messages, so a failed run shows its reason.
        const test::CommandResult r = RunCommand("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                                 " " + ShellQuote(pdf) + " - 2>&1");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
    // The words after `label` on the first line that holds it as a cell of its own (at the line's
    // start or after two spaces, and followed by two); the callers keep as many as they expect.
    static std::vector<std::string> Row(const std::string& text, const std::string& label) {
        for (const std::string& line : test::OutputLines(text))
            for (std::size_t at = line.find(label); at != std::string::npos; at = line.find(label, at + 1)) {
                // Labels hold single spaces, so only two mark the edge of a cell: "load" is not
                // found in "mean load  5". The check of at >= 2 keeps at - 2 from wrapping below
                // zero.
                const bool starts = line.find_first_not_of(' ') == at || (at >= 2 && line.compare(at - 2, 2, "  ") == 0);
                if (starts && line.compare(at + label.size(), 2, "  ") == 0) return Words(line.substr(at + label.size()));
            }
        // An absent row gives an empty list, which also lets a test prove that a row is missing.
        return {};
    }
};

// A repeatable recording: the first function cycles through 7 values from 30, up to 36 at scale 1
// and 48 at scale 3. The second cycles from 25 to 29 whatever the scale, so scale changes the
// spread of the first alone.
Pressure1 Swaying(int n, float scale) {
    return test::MakeRecording(
        n, [&](int k) { return 30.0f + static_cast<float>(k % 7) * scale; }, [](int k) { return 25.0f + static_cast<float>(k % 5); });
}

// A name the report's font has no glyphs for is drawn in the fallback font, not as empty boxes.
TEST(FootctlReport, ACjkSubjectIsDrawnInTheFallbackFont) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    Report r;
    const std::string file = r.Write("recording_2024_03_07_10_11_12_123.mp4.txt", Swaying(200, 1.0f));
    const std::string pdf = (r.dir.path() / "report.pdf").string();
    const test::CommandResult written =
        RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(file) + " --out " + ShellQuote(pdf) + " --subject " + ShellQuote("王芳 S7") + " 2>&1");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    EXPECT_NE(r.Text(pdf, 1).find("王芳 S7"), std::string::npos) << r.Text(pdf, 1);
    const std::string fonts = RunCommand("pdffonts " + ShellQuote(pdf) + " 2>&1").output;
    EXPECT_NE(fonts.find("WenQuanYi"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
}

// The data root's catalogue with two trials of the subject (none: ""): the recording of 10:11:12
// eyes open on a firm surface, that of 10:12:00 eyes closed on `closedSurface`.
void OpenThenClosed(const std::filesystem::path& root, const std::string& subjectId, const std::string& closedSurface) {
    SqliteCatalogue catalogue{SqliteCatalogue::PathIn(root)};
    ASSERT_TRUE(catalogue.ok()) << catalogue.error();
    if (!subjectId.empty()) {
        Subject subject;
        subject.id = subjectId;
        subject.name = "Anna Berg";
        ASSERT_EQ(catalogue.SaveSubject(subject), "");
    }
    Trial t;
    t.subjectId = subjectId;
    t.recording = "recording_2024_03_07_10_11_12_123.mp4";
    t.condition = {"feet together", "open", "firm", ""};
    ASSERT_EQ(catalogue.BeginTrial(t), "");
    t.recording = "recording_2024_03_07_10_12_00_000.mp4";
    t.condition = {"feet together", "closed", closedSurface, ""};
    ASSERT_EQ(catalogue.BeginTrial(t), "");
}

TEST(FootctlReport, ThePdfHoldsTheFiguresMetricsPrints) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    Report r;
    const std::string file = r.Write("recording_2024_03_07_10_11_12_123.mp4.txt", Swaying(400, 1.0f));
    const std::string pdf = (r.dir.path() / "report.pdf").string(), png = (r.dir.path() / "report.png").string();
    // A subject that is not valid UTF-8 is shown with "?" in place of the odd byte.
    const test::CommandResult written = RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(file) + " --from 1 --out " +
                                                   ShellQuote(pdf) + " --png --subject " + ShellQuote("S\xff" "13") + " 2>&1");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    // Standard error is merged in, so this also demands that nothing but the two paths is printed.
    EXPECT_EQ(test::OutputLines(written.output), (std::vector<std::string>{pdf, png}));
    EXPECT_EQ(Report::Row(RunCommand("pdfinfo " + ShellQuote(pdf)).output, "Pages:"), std::vector<std::string>{"1"});
    EXPECT_EQ(test::ReadFile(png).substr(1, 3), "PNG");

    const std::string text = r.Text(pdf, 1);
    // 400 samples at 50 a second end at 8.00 s, and --from 1 moves the start to 1.00 s. The sample
    // count shown is still that of the whole recording.
    for (const char* shown : {"Trial report", "2024-03-07 10:11:12", "not calibrated", "S?13", "1.00 s to 8.00 s", "400 samples",
                              "Power spectrum"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Condition +-\n"))) << text;  // none given
    // Every row of footctl metrics: the same label, the same figures.
    const test::CommandResult metrics = RunCommand(ShellQuote(kFootctl) + " metrics " + ShellQuote(file) + " --from 1");
    ASSERT_EQ(metrics.exitCode, 0);
    int rows = 0;
    for (const std::string& line : test::OutputLines(metrics.output)) {
        // A row of figures is a label, at least three spaces, then the figures. On a blank line
        // label is npos, the second find returns npos too, and the filter below drops the line.
        const std::size_t label = line.find_first_not_of(' '), end = line.find("   ", label);
        // Besides short lines and the span and plates lines, this skips the column header, known
        // by holding both left and right.
        if (line.size() < 40 || label == std::string::npos || end == std::string::npos || line.starts_with("  span") ||
            line.starts_with("  plates") || (line.find("left") != std::string::npos && line.find("right") != std::string::npos))
            continue;
        const std::vector<std::string> expected = Words(line.substr(end));
        std::vector<std::string> shown = Report::Row(text, line.substr(label, end - label));
        // This cuts but never pads: 5 words against 3 expected become 3, while a missing row stays
        // empty and fails the comparison.
        shown.resize(std::min(shown.size(), expected.size()));  // the charts' tick labels may follow on the line
        EXPECT_EQ(shown, expected) << line;
        ++rows;
    }
    // Without this count, a new layout of the metrics output could make the filter skip every row
    // and the loop pass with nothing compared.
    EXPECT_EQ(rows, 32);  // samples, 26 measures, 5 loads

    // Neither file is ever replaced; a taken PNG name writes no PDF either.
    const std::string before = test::ReadFile(pdf);
    EXPECT_EQ(RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(file) + " --out " + ShellQuote(pdf) + " 2>&1").exitCode, 1);
    EXPECT_EQ(test::ReadFile(pdf), before);
    const std::string other = (r.dir.path() / "other.pdf").string();
    std::ofstream((r.dir.path() / "other.png").string()) << "taken";
    // other.pdf is free and only other.png is taken, so the PNG's name has to be checked before
    // the PDF is written.
    const test::CommandResult taken = RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(file) + " --png --out " + ShellQuote(other) + " 2>&1");
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_NE(taken.output.find("exists already"), std::string::npos) << taken.output;
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(file) + " 2>&1").exitCode, 2);  // no --out

    // Three samples: no spectrum, still a report.
    const std::string tiny = r.Write("tiny.txt", Swaying(3, 1.0f)), tinyPdf = (r.dir.path() / "tiny.pdf").string();
    ASSERT_EQ(RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(tiny) + " --out " + ShellQuote(tinyPdf)).exitCode, 0);
    EXPECT_NE(r.Text(tinyPdf, 1).find("too few samples for a spectrum"), std::string::npos);
}

// A silent plate's span beside the data file: the report names it with its times and counts its
// samples out, as footctl metrics does.
TEST(FootctlReport, NamesTheSilentSpanAndCountsItsSamplesOut) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    Report r;
    const std::string file = r.Write("recording_2024_03_07_10_11_12_123.mp4.txt", Swaying(400, 1.0f));
    std::ofstream(r.dir.path() / "recording_2024_03_07_10_11_12_123.mp4.silent", std::ios::binary) << "left 40 360\n";
    const std::string pdf = (r.dir.path() / "report.pdf").string();
    const test::CommandResult written = RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(file) + " --out " + ShellQuote(pdf) + " 2>&1");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    const std::string text = r.Text(pdf, 1);
    EXPECT_TRUE(std::regex_search(text, std::regex("Left out +left plate silent 0\\.80 s – 7\\.20 s \\(320 samples\\)"))) << text;
    EXPECT_EQ(Report::Row(text, "samples"), (std::vector<std::string>{"80", "400", "80"})) << text;
}

// The comparison page's quotient is footctl compare's, closed over open in either order (the
// trials' vision in the catalogue, or the conditions given), led by the ellipse area.
TEST(FootctlReport, TheComparisonPageHoldsTheQuotientOfFootctlCompareInEitherOrder) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    Report r;
    const std::filesystem::path root = r.dir.path() / "root";
    std::filesystem::create_directories(root);
    Pressure1 closed = Swaying(500, 3.0f);
    for (WeighingScaleCapture& s : closed.zuoList) s.posY *= 1.5f;
    const std::string open = r.Write("recording_2024_03_07_10_11_12_123.mp4.txt", Swaying(500, 1.0f)),
                      shut = r.Write("recording_2024_03_07_10_12_00_000.mp4.txt", closed);
    ASSERT_NO_FATAL_FAILURE(OpenThenClosed(root, "", "firm"));
    const std::string withRoot = " --data-root " + ShellQuote(root.string());
    const test::CommandResult compare = RunCommand(ShellQuote(kFootctl) + " compare " + ShellQuote(shut) + " " + ShellQuote(open) + withRoot + " --json");
    ASSERT_EQ(compare.exitCode, 0) << compare.output;
    simdjson::dom::parser parser;
    const simdjson::dom::element quotient = parser.parse(compare.output)["rombergQuotient"];
    auto expected = [&](const char* name) {
        std::vector<std::string> cells;
        for (const char* foot : {"left", "right", "combined"}) {
            const simdjson::dom::element v = quotient[foot][name];
            cells.push_back(v.is_null() ? "-" : FormatFixed(v.get_double().value(), 3));
        }
        return cells;
    };
    EXPECT_NE(expected("pathLengthCm"), (std::vector<std::string>{"-", "-", "-"}));
    struct Case {
        const char* name;
        std::string first, second, args, heading;
    };
    const Case cases[] = {
        {"open, then closed", open, shut, withRoot, "Romberg quotient (closed / open)"},
        {"closed, then open", shut, open, withRoot, "Romberg quotient (closed / open)"},
        {"given, closed first", shut, open, " --condition 'eyes closed' --compare-condition 'Eyes open'", "Romberg quotient (closed / open)"},
        {"no conditions", open, shut, "", "Ratio to the first"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = (r.dir.path() / ("compare" + std::to_string(++n) + ".pdf")).string();
        const test::CommandResult w = RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(c.first) + " --compare " +
                                                 ShellQuote(c.second) + " --out " + ShellQuote(pdf) + c.args + " 2>&1");
        ASSERT_EQ(w.exitCode, 0) << w.output;
        EXPECT_EQ(Report::Row(RunCommand("pdfinfo " + ShellQuote(pdf)).output, "Pages:"), std::vector<std::string>{"2"});
        const std::string page = r.Text(pdf, 2);
        const std::size_t heading = page.find(c.heading);
        ASSERT_NE(heading, std::string::npos) << page;
        const std::string table = page.substr(heading);
        // The quotient table's first row is the ellipse area; no signed position, no angle.
        const std::size_t first = table.find("time domain");
        ASSERT_NE(first, std::string::npos) << table;
        EXPECT_LT(table.find("95% ellipse area", first), table.find("path length", first)) << table;
        for (const char* absent : {"mean x", "mean y", "ellipse angle"}) EXPECT_EQ(table.find(absent), std::string::npos) << absent;
        if (c.heading != std::string("Romberg quotient (closed / open)")) continue;
        for (const char* name : {"pathLengthCm", "ellipseArea95Cm2", "medianFrequencyHz"}) {
            const std::string label = name == std::string("pathLengthCm") ? "path length"
                                      : name == std::string("ellipseArea95Cm2") ? "95% ellipse area" : "median frequency";
            std::vector<std::string> shown = Report::Row(table, label);
            shown.resize(std::min<std::size_t>(shown.size(), 3));
            EXPECT_EQ(shown, expected(name)) << label << "\n" << table;
        }
    }
}

// Without the flags the report takes who stood and how from the recordings' trials in the data
// root's catalogue, and the calibration and the loads in kg from the data file's side file.
TEST(FootctlReport, TheTrialsAndTheCalibrationComeFromTheCatalogueAndTheSideFile) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    Report r;
    const std::filesystem::path root = r.dir.path() / "root";
    std::filesystem::create_directories(root);
    const std::string open = r.Write("recording_2024_03_07_10_11_12_123.mp4.txt", Swaying(500, 1.0f)),
                      shut = r.Write("recording_2024_03_07_10_12_00_000.mp4.txt", Swaying(500, 3.0f));
    ASSERT_NO_FATAL_FAILURE(OpenThenClosed(root, "S01", "foam"));
    StationCalibration calibration;
    calibration.left = PlateCalibration{0.05, "2024-03-01T09:00:00"};
    calibration.right = PlateCalibration{0.04, "2024-03-01T09:05:00"};
    std::ofstream(CalibrationSideFile(open)) << CalibrationFileText(calibration);

    const std::string pdf = (r.dir.path() / "trial.pdf").string();
    const test::CommandResult w = RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(open) + " --compare " + ShellQuote(shut) +
                                             " --data-root " + ShellQuote(root.string()) + " --out " + ShellQuote(pdf) + " 2>&1");
    ASSERT_EQ(w.exitCode, 0) << w.output;
    const std::string first = r.Text(pdf, 1), second = r.Text(pdf, 2);
    for (const char* shown : {"S01 Anna Berg", "feet together, eyes open, firm",
                              "left 0.0500, right 0.0400 kg/unit, 2024-03-01"})
        EXPECT_NE(first.find(shown), std::string::npos) << shown << "\n" << first;
    for (const char* shown : {"S01 Anna Berg", "feet together, eyes closed, foam", "feet together, eyes open, firm", "Romberg quotient (closed / open)"})
        EXPECT_NE(second.find(shown), std::string::npos) << shown << "\n" << second;
    // The loads in kg as footctl metrics prints them for the calibrated recording, each load once
    // (never again in total units), none for the other.
    const test::CommandResult metrics = RunCommand(ShellQuote(kFootctl) + " metrics " + ShellQuote(open));
    ASSERT_EQ(metrics.exitCode, 0);
    int kgRows = 0;
    for (const std::string& line : test::OutputLines(metrics.output))
        for (const auto& [label, inReport] : {std::pair{"mean left load (kg)", "mean left load (kg)"},
                                              std::pair{"mean right load (kg)", "mean right load (kg)"},
                                              std::pair{"mean load of both (kg)", "mean total load (kg)"}})
            if (line.find(label) != std::string::npos) {
                const std::vector<std::string> expected = Words(line.substr(line.find(label) + std::string(label).size()));
                std::vector<std::string> shown = Report::Row(first, inReport);
                shown.resize(std::min(shown.size(), expected.size()));
                EXPECT_EQ(shown, expected) << line;
                EXPECT_EQ(Report::Row(second, inReport), std::vector<std::string>{}) << label;
                ++kgRows;
            }
    EXPECT_EQ(kgRows, 3) << metrics.output;
    for (const char* units : {"mean left load (total units)", "mean right load (total units)", "mean total load (total units)"})
        EXPECT_EQ(first.find(units), std::string::npos) << units << "\n" << first;

    // A flag given wins over the catalogue.
    const std::string flagged = (r.dir.path() / "flagged.pdf").string();
    ASSERT_EQ(RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(open) + " --subject S99 --data-root " + ShellQuote(root.string()) +
                         " --out " + ShellQuote(flagged))
                  .exitCode,
              0);
    const std::string text = r.Text(flagged, 1);
    EXPECT_EQ(text.find("Anna Berg"), std::string::npos) << text;
    EXPECT_NE(text.find("S99"), std::string::npos) << text;
    EXPECT_NE(text.find("feet together, eyes open, firm"), std::string::npos) << text;
}

// Plates of 1.25 and 0.5 kg a unit: every load of the report in kg, each once and by one
// definition (the left foot lifted for a quarter counts 0 there, as in the share); a Chinese
// name in the fallback font, embedded; a long subject wrapped in its column, clear of Condition.
TEST(FootctlReport, ACalibratedReportIsInKgHoldsEveryLetterAndWrapsLongTexts) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    Report r;
    const std::string file = r.Write("recording_2024_03_07_10_11_12_123.mp4.txt",
                                     test::MakeRecording(400, [](int k) { return k < 300 ? 400.0f : 0.0f; }, [](int) { return 300.0f; }));
    StationCalibration calibration;
    calibration.left = PlateCalibration{0.125, "2024-03-01T09:00:00"};
    calibration.right = PlateCalibration{0.05, "2024-03-01T09:00:00"};
    std::ofstream(CalibrationSideFile(file)) << CalibrationFileText(calibration);
    const std::string subject = "P-7 王小明 Wang Xiaoming-Lindqvist Oberhauser von Hohenzollern-Sigmaringen zu Brandenburg-Ansbach";
    const std::string pdf = (r.dir.path() / "report.pdf").string();
    const test::CommandResult w = RunCommand(ShellQuote(kFootctl) + " report " + ShellQuote(file) + " --subject " + ShellQuote(subject) +
                                             " --condition " + ShellQuote("feet together, eyes open, firm") + " --out " + ShellQuote(pdf) + " 2>&1");
    ASSERT_EQ(w.exitCode, 0) << w.output;
    const std::string text = r.Text(pdf, 1);
    // Left 400 units for 300 of 400 samples with load: 300 units, 37.5 kg; right 300 units, 15 kg.
    auto first = [&](const char* label) {
        const std::vector<std::string> row = Report::Row(text, label);
        return row.empty() ? std::string("(none)") : row.front();
    };
    EXPECT_EQ(first("mean left load (kg)"), "37.50") << text;
    EXPECT_EQ(first("mean right load (kg)"), "15.00") << text;
    EXPECT_EQ(first("mean total load (kg)"), "52.50") << text;
    EXPECT_EQ(text.find("total units"), std::string::npos) << text;  // the chart's axis too
    EXPECT_NE(RunCommand("pdftotext -raw " + ShellQuote(pdf) + " -").output.find("load (kg)"), std::string::npos);

    // The fonts: the name's letters from the fallback, embedded (pdffonts: "emb" yes).
    const test::CommandResult fonts = RunCommand("pdffonts " + ShellQuote(pdf));
    ASSERT_EQ(fonts.exitCode, 0) << fonts.output;
    bool cjk = false;
    for (const std::string& line : test::OutputLines(fonts.output))
        if (line.find("WenQuanYi") != std::string::npos) cjk = Words(line.substr(line.find(' '))).size() >= 4 &&
                                                               line.find(" yes ") != std::string::npos;
    EXPECT_TRUE(cjk) << fonts.output;
    EXPECT_NE(text.find("王小明"), std::string::npos) << text;

    // Every word of the subject, none of them reaching the Condition column.
    const std::string boxes = RunCommand("pdftotext -bbox -f 1 -l 1 " + ShellQuote(pdf) + " -").output;
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    double conditionX = 0;
    std::vector<std::pair<std::string, double>> ends;  // each word and its right edge
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
        if ((*it)[3] == "Condition") conditionX = std::stod((*it)[1]);
        ends.emplace_back((*it)[3], std::stod((*it)[2]));
    }
    ASSERT_GT(conditionX, 0.0) << boxes;
    for (const std::string& part : Words(subject)) {
        const auto at = std::find_if(ends.begin(), ends.end(), [&](const auto& e) { return part.find(e.first) != std::string::npos && !e.first.empty() &&
                                                                                            e.first.size() * 2 >= part.size(); });
        ASSERT_NE(at, ends.end()) << part << "\n" << text;
        EXPECT_LT(at->second, conditionX) << part;
    }
}

TEST(TrialReport, NamesAndConditions) {
    EXPECT_EQ(DateFromRecordingName("recording_2024_03_07_10_11_12_123.mp4.txt"), "2024-03-07 10:11:12");
    // A date is taken whole or not at all: the first name lacks the seconds and milliseconds, the
    // second has hyphens in its date, and the others hold no date.
    for (const char* none : {"recording_2024_03_07_10_11.mp4.txt", "recording_2024-03-07_10_11_12_123", "trial.txt", ""})
        EXPECT_EQ(DateFromRecordingName(none), "") << none;
    EXPECT_EQ(EyesClosed(std::nullopt), std::nullopt);
}

// The vision field of a catalogue's trial decides; without one, the words of the condition text.
TEST(TrialReport, EyesClosedFromTheVisionElseTheText) {
    // closed has three outcomes, with nullopt for undecided. In the text, "eyes" must stand right
    // before "open" or "closed", as whole words in any letter case, so "open eyes" and "eyes
    // closedish" do not count, and a text with both decides nothing. A vision that is neither,
    // such as "unknown", falls back to the text.
    const struct {
        const char* vision;
        std::optional<std::string> text;
        std::optional<bool> closed;
    } cases[] = {
        {"", "  Eyes Closed, foam", true},
        {"", "eyes open", false},
        {"", "feet together, eyes closed, foam", true},
        {"", "tandem, Eyes Open", false},
        {"", "open eyes", std::nullopt},
        {"", "eyes closedish", std::nullopt},
        {"", "noeyes open", std::nullopt},
        {"", "eyes open, then eyes closed", std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"closed", "feet apart", true},
        {"open", std::nullopt, false},
        {"closed", "eyes open", true},  // the field, not a note's words
        {"Closed", "", true},
        {"unknown", "eyes closed", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EyesClosed(c.vision, c.text), c.closed) << c.vision << " / " << c.text.value_or("(none)");
}

}  // namespace
}  // namespace footstation
