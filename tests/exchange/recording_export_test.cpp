// A recording in each exchange format, read back: C3D by the station's reader and its force
// platforms, .mot and TSV as text (a TSV also by the import), each against the station's own
// placement of the feet in the lab frame; the refusals; and an export never replacing a file.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/c3d_file.h"
#include "exchange/force_platform.h"
#include "exchange/recording_export.h"
#include "exchange/recording_import.h"
#include "measure/foot_load.h"
#include "support/test_support.h"

namespace footstation {
namespace {

// Builds a capture by running raw readings through ComputeFootLoad, with the geometry mirrored for
// the right foot. The corner loads, sum and position therefore come from one calculation and agree
// with each other, which the comparisons against LabForce rely on.
WeighingScaleCapture FromReadings(PlateReadings r, bool right) {
    FootGeometry g;
    g.mirrored = right;
    const FootLoad f = ComputeFootLoad(r, {}, g);
    WeighingScaleCapture s;
    s.sum = f.sum;
    s.TopLeft = f.topLeft, s.TopRight = f.topRight, s.BottomLeft = f.bottomLeft, s.BottomRight = f.bottomRight;
    s.posX = f.x, s.posY = f.y;
    return s;
}

// 120 samples as the live measurement makes them from plate readings (TL, BL, TR, BR): a person
// swaying, the right foot lifted (no load) in samples 40 … 49.
Pressure1 Swaying() {
    // The two remainders have periods 13 and 7, so a pair of them repeats only after 91 samples
    // and both load and position keep changing. At k = 12, s is 12 and c is 5, which makes the
    // left readings 1140, 650, 825 and 734. An export that shifted or swapped samples would show
    // up in the comparisons.
    Pressure1 p;
    for (int k = 0; k < 120; ++k) {
        const int s = k % 13, c = k % 7;
        p.zuoList.push_back(FromReadings({900 + 20 * s, 700 - 10 * c, 800 + 5 * c, 650 + 7 * s}, false));
        // The lifted foot still reads 1 on two sensors instead of a clean zero, so the tests also
        // cover a load that is present but too small to have a centre of pressure.
        p.youList.push_back(k >= 40 && k < 50 ? FromReadings({1, 0, 0, 1}, true)
                                              : FromReadings({600 + 9 * c, 820 - 4 * s, 700 + 11 * s, 760}, true));
    }
    return p;
}

// Trial details shared by the tests. The plates get different factors, 0.05 and 0.04 kg a unit, so
// that using the wrong plate's factor changes the forces. withName is left at its default, which
// the tests expect to keep the full name out of the export.
ExportTrial Calibrated() {
    ExportTrial t;
    t.calibration.left = PlateCalibration{0.05, "2026-12-25T14:50:00"};
    t.calibration.right = PlateCalibration{0.04, "2026-12-25T14:50:00"};
    t.subjectId = "P-017";
    t.subjectName = "Ada Example";
    t.condition = "feet apart, eyes closed, foam";
    // Right plate, from sample 40 up to but not including 50: the same samples that Swaying lifts.
    // At 50 samples a second this gives the events at 0.8 s and 1.0 s.
    t.silentSpans = {{true, 40, 50}};
    return t;
}

// Centimetres: 20 wide, 36 long, centres 24 apart. In the lab frame the plates' centres therefore
// lie 120 mm either side of the middle.
const PlateGeometry kPlates{20.0, 36.0, 24.0};

// Splits text into lines and cells after dropping the first skip lines. There is no quoting, and
// getline yields no cell after a trailing separator, so a row whose last cell is empty comes back
// one cell short and fails the column counts below. An empty line gives a row without cells.
std::vector<std::vector<std::string>> Rows(const std::string& text, char separator, std::size_t skip) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    for (std::size_t l = 0; std::getline(in, line); ++l) {
        if (l < skip) continue;
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        std::string cell;
        while (std::getline(cellsIn, cell, separator)) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Follows each sample along two paths: through the C3D bytes, the reader and ReadForcePlatforms,
// and directly through LabForce. The tolerances allow for C3D samples being stored as floats.
TEST(RecordingExport, C3dForcePlatformsGiveTheStationsCentresOfPressureAndForces) {
    const Pressure1 p = Swaying();
    const ExportTrial trial = Calibrated();
    const ExportContent c3d = ExportRecording(p, kPlates, ExportFormat::C3d, trial);
    ASSERT_TRUE(c3d.ok()) << c3d.error;
    const C3dRead read = ReadC3d(c3d.text);
    ASSERT_TRUE(read.file) << read.error;
    const C3dFile& f = *read.file;
    EXPECT_EQ(f.frames, 120u);
    EXPECT_EQ(f.Number("ANALOG", "RATE"), 50.0);
    EXPECT_EQ(f.Strings("POINT", "UNITS"), std::vector<std::string>{"mm"});
    EXPECT_EQ(f.Numbers("FORCE_PLATFORM", "TYPE"), (std::vector<double>{3, 3}));
    // The left plate's corners about (−120, 0) mm, ±100 mm sideways, ±180 mm lengthways.
    const std::vector<double> corners = f.Numbers("FORCE_PLATFORM", "CORNERS");
    // Two plates of four corners with three coordinates each; the left plate's twelve numbers come
    // first. Its x values are −120 + 100 = −20 and −120 − 100 = −220.
    ASSERT_EQ(corners.size(), 24u);
    EXPECT_EQ(std::vector<double>(corners.begin(), corners.begin() + 12),
              (std::vector<double>{-20, 180, 0, -220, 180, 0, -220, -180, 0, -20, -180, 0}));
    // Half the plate's width and half its length in millimetres, the same for both plates.
    EXPECT_EQ(f.Numbers("FORCE_PLATFORM", "ORIGIN"), (std::vector<double>{100, 180, 0, 100, 180, 0}));
    EXPECT_EQ(f.Strings("SUBJECTS", "NAMES"), std::vector<std::string>{"P-017"});
    EXPECT_TRUE(f.Strings("SUBJECTS", "FULL_NAMES").empty());  // a name only when asked
    EXPECT_EQ(f.Strings("SUBJECTS", "CONDITIONS"), std::vector<std::string>{"feet apart, eyes closed, foam"});
    EXPECT_EQ(f.Strings("EVENT", "LABELS"), (std::vector<std::string>{"Start", "Stop", "Plate silent", "Plate back"}));
    EXPECT_EQ(f.Strings("EVENT", "CONTEXTS"), (std::vector<std::string>{"General", "General", "Right", "Right"}));
    // Each event is a pair of minutes and seconds. Stop is the time of the last sample, 119 / 50 =
    // 2.38 s, not the 2.40 s that 120 samples span. The f suffixes matter: the file holds floats,
    // and 2.38f widened to double is not equal to 2.38.
    EXPECT_EQ(f.Numbers("EVENT", "TIMES"), (std::vector<double>{0, 0, 0, 2.38f, 0, 0.8f, 0, 1.0}));

    const ForcePlatformsRead platforms = ReadForcePlatforms(f);
    ASSERT_EQ(platforms.platforms.size(), 2u) << platforms.error;
    // Counts the positions really compared, so that the test cannot pass by skipping them all.
    std::size_t compared = 0;
    for (std::size_t k = 0; k < 120; ++k)
        for (const bool right : {false, true}) {
            const WeighingScaleCapture& s = right ? p.youList[k] : p.zuoList[k];
            // Kilograms per unit times standard gravity gives newtons per unit, which is the scale
            // LabForce takes here.
            const LabFootForce station = LabForce(s, right, kPlates, (right ? 0.04 : 0.05) * kStandardGravity);
            const PlatformSamples& plate = platforms.platforms[right ? 1 : 0];
            EXPECT_NEAR(plate.force[k].z, station.forceN, 1e-3) << k;
            EXPECT_EQ(plate.force[k].x, 0.0);
            // The force of a lifted sample has been compared by now; only its position is left
            // out.
            if (!station.hasCop) continue;
            EXPECT_NEAR(plate.cop[k].x, station.xM, 1e-7) << k << (right ? " right" : " left");
            EXPECT_NEAR(plate.cop[k].y, station.yM, 1e-7) << k << (right ? " right" : " left");
            ++compared;
        }
    EXPECT_EQ(compared, 230u);  // every sample but the right foot's ten lifted ones
    // The lab frame: the left foot left of the middle, the right foot right of it.
    EXPECT_LT(platforms.platforms[0].cop[0].x, -0.02);
    // 0.02 m is the plate's inner edge, 120 − 100 mm from the middle, so the position has to lie
    // beyond it.
    EXPECT_GT(platforms.platforms[1].cop[0].x, 0.02);

    ExportTrial named = trial;
    named.withName = true;
    const C3dRead withName = ReadC3d(ExportRecording(p, kPlates, ExportFormat::C3d, named).text);
    ASSERT_TRUE(withName.file);
    EXPECT_EQ(withName.file->Strings("SUBJECTS", "FULL_NAMES"), std::vector<std::string>{"Ada Example"});
}

// The last argument is the number of the first sample: the time column starts at 250 × 0.02 = 5 s
// instead of zero.
TEST(RecordingExport, MotHasTheRightFootUnprefixedAndTheLeftAsOne) {
    const Pressure1 p = Swaying();
    const ExportContent mot = ExportRecording(p, kPlates, ExportFormat::Mot, Calibrated(), "trial", 250);
    ASSERT_TRUE(mot.ok()) << mot.error;
    const auto rows = Rows(mot.text, '\t', 0);
    // Six header lines ending in endheader, then the column names, then one row a sample.
    ASSERT_EQ(rows.size(), 7u + 120u);
    EXPECT_EQ(rows[2][0], "nRows=120");
    EXPECT_EQ(rows[5][0], "endheader");
    const std::vector<std::string> header = rows[6];
    // The time, six force and point columns for each foot, then three torque columns for each
    // foot: 1 + 12 + 6.
    ASSERT_EQ(header.size(), 19u);
    EXPECT_EQ(header[2], "ground_force_vy");
    EXPECT_EQ(header[8], "1_ground_force_vy");
    EXPECT_EQ(header[13], "ground_torque_x");
    EXPECT_EQ(header[18], "1_ground_torque_z");
    for (std::size_t k = 0; k < 120; ++k) {
        const auto& r = rows[7 + k];
        ASSERT_EQ(r.size(), 19u);
        EXPECT_DOUBLE_EQ(std::stod(r[0]), (250.0 + static_cast<double>(k)) * 0.02);
        for (const bool right : {true, false}) {
            const LabFootForce f = LabForce(right ? p.youList[k] : p.zuoList[k], right, kPlates, (right ? 0.04 : 0.05) * kStandardGravity);
            const std::size_t at = right ? 1 : 7;  // vx, vy, vz, px, py, pz: x forwards, y up, z right
            // Exact equality requires the text to carry enough digits to restore each double. The
            // lifted samples are compared as well, so their rows must hold the same numbers that
            // LabForce returns when there is no centre of pressure.
            EXPECT_EQ(std::stod(r[at + 1]), f.forceN);
            EXPECT_EQ(std::stod(r[at + 3]), f.yM);
            EXPECT_EQ(std::stod(r[at + 5]), f.xM);
            EXPECT_EQ(std::stod(r[at]), 0.0);
        }
    }
}

TEST(RecordingExport, TsvAndItsSidecarReadBackThroughTheImport) {
    const Pressure1 p = Swaying();
    const ExportContent tsv = ExportRecording(p, kPlates, ExportFormat::Tsv, Calibrated());
    ASSERT_TRUE(tsv.ok()) << tsv.error;
    const auto rows = Rows(tsv.text, '\t', 0);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "left_force_z", "left_cop_x", "left_cop_y", "right_force_z",
                                                 "right_cop_x", "right_cop_y"}));
    // Row 0 is the header, so row 41 is sample 40, the first lifted one.
    EXPECT_EQ(rows[41][5], "n/a");  // the lifted right foot has no centre of pressure
    simdjson::dom::parser parser;
    // The element is a view into the parser's own document, so the parser must outlive it and must
    // not parse anything else meanwhile.
    const simdjson::dom::element sidecar = parser.parse(tsv.sidecar);
    // get_int64 accepts no fractional notation: a rate written as 50.0 would fail here.
    EXPECT_EQ(sidecar["SamplingFrequency"].get_int64().value(), 50);
    EXPECT_EQ(std::string(sidecar["SubjectID"].get_string().value()), "P-017");
    EXPECT_EQ(std::string(sidecar["Condition"].get_string().value()), "feet apart, eyes closed, foam");
    EXPECT_EQ(std::string(sidecar["left_cop_x"]["Units"].get_string().value()), "m");
    EXPECT_EQ(std::string(sidecar["right_force_z"]["Units"].get_string().value()), "N");
    EXPECT_TRUE(sidecar["SubjectName"].error());  // a name only when asked

    // Imported onto the same plates, every sample's forces and positions come back.
    const ImportedRecording back = ReadForImport(tsv.text, kPlates, {});
    ASSERT_TRUE(back.ok()) << back.error;
    ASSERT_EQ(back.samples.zuoList.size(), 120u);
    for (std::size_t k = 0; k < 120; ++k)
        for (const bool right : {false, true}) {
            const WeighingScaleCapture& s = right ? p.youList[k] : p.zuoList[k];
            const WeighingScaleCapture& b = right ? back.samples.youList[k] : back.samples.zuoList[k];
            const double k0 = right ? 0.04 : 0.05;
            // The left plate's factor converts both feet, so the import has to bring both plates'
            // loads to one common unit, although they were exported with different factors.
            EXPECT_NEAR(b.sum * back.calibration.left->kgPerUnit, s.sum * k0, 1e-4) << k;  // kg
            // A lifted foot was written as n/a, so there is no position to get back.
            if (!CarriesLoad(s)) continue;
            EXPECT_NEAR(b.posX, s.posX, 1e-3) << k;
            EXPECT_NEAR(b.posY, s.posY, 1e-3) << k;
        }

    // Without a calibration the loads stay in the station's units, and the sidecar says so.
    const ExportContent plain = ExportRecording(p, kPlates, ExportFormat::Tsv, {});
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.text.substr(0, plain.text.find('\n')), "time\tleft_load\tleft_cop_x\tleft_cop_y\tright_load\tright_cop_x\tright_cop_y");
    EXPECT_NE(plain.sidecar.find("\"Calibrated\": false"), std::string::npos);
    EXPECT_NE(plain.sidecar.find("\"Units\": \"total units\""), std::string::npos);
}

// Tries both formats with no calibration and with the left plate's alone. The refusal must name
// the plate that lacks one and leave the text empty, so that no partial export can be written.
TEST(RecordingExport, NewtonFormatsRefuseARecordingWithoutCalibration) {
    ExportTrial leftOnly;
    leftOnly.calibration.left = PlateCalibration{0.05, "2026-12-25T14:50:00"};
    for (const ExportFormat format : {ExportFormat::C3d, ExportFormat::Mot})
        for (const ExportTrial& trial : {ExportTrial{}, leftOnly}) {
            const ExportContent c = ExportRecording(Swaying(), kPlates, format, trial);
            EXPECT_FALSE(c.ok());
            EXPECT_TRUE(c.text.empty());
            EXPECT_NE(c.error.find("newtons"), std::string::npos) << c.error;
            EXPECT_NE(c.error.find(trial.calibration.left ? "the right plate was not calibrated" : "neither plate was calibrated"),
                      std::string::npos)
                << c.error;
        }
    // The station's CSV and the TSV need none.
    EXPECT_TRUE(ExportRecording(Swaying(), kPlates, ExportFormat::Csv, {}).ok());
    EXPECT_TRUE(ExportRecording(Swaying(), kPlates, ExportFormat::Tsv, {}).ok());
}

// A TSV export is two files, the table and its .json sidecar, and both names must be free before
// either is written.
TEST(RecordingExport, NeverReplacesAFile) {
    test::TempDir dir;
    const ExportContent tsv = ExportRecording(Swaying(), kPlates, ExportFormat::Tsv, Calibrated());
    const std::filesystem::path path = dir.path() / "trial.tsv";
    // The sidecar's name is taken: nothing is written, the file there stays.
    std::ofstream(dir.path() / "trial.json") << "mine";
    EXPECT_EQ(WriteExport(tsv, path).status, NewFileStatus::Exists);
    // The table's own name was free, yet it must not appear without its sidecar.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(test::ReadFile(dir.path() / "trial.json"), "mine");
    std::filesystem::remove(dir.path() / "trial.json");
    ASSERT_TRUE(WriteExport(tsv, path).ok());
    EXPECT_EQ(WriteExport(tsv, path).status, NewFileStatus::Exists);
    EXPECT_EQ(test::ReadFile(path), tsv.text);

    // The review's export takes the next free name, its sidecar with it.
    const std::filesystem::path folder = dir.path() / "export";
    const ExportContent c3d = ExportRecording(Swaying(), kPlates, ExportFormat::C3d, Calibrated());
    EXPECT_EQ(ExportRecordingInto(c3d, ExportFormat::C3d, folder, "rec").path, folder / "rec.c3d");
    EXPECT_EQ(ExportRecordingInto(c3d, ExportFormat::C3d, folder, "rec").path, folder / "rec-2.c3d");
    // The number depends on the files in the way, not on the base name: rec.c3d does not stop
    // rec.tsv.
    EXPECT_EQ(ExportRecordingInto(tsv, ExportFormat::Tsv, folder, "rec").path, folder / "rec.tsv");
    std::ofstream(folder / "rec-2.json") << "mine";
    // rec.tsv is taken, and rec-2.tsv is free but its sidecar's name is not, so the pair moves on
    // to 3 together.
    const RecordingExport third = ExportRecordingInto(tsv, ExportFormat::Tsv, folder, "rec");
    EXPECT_EQ(third.path, folder / "rec-3.tsv");
    EXPECT_TRUE(std::filesystem::exists(folder / "rec-3.json"));
    EXPECT_FALSE(std::filesystem::exists(folder / "rec-2.tsv"));
    // Without a calibration the content is already an error, which must come back as Failed and
    // not as a name that was taken.
    EXPECT_EQ(ExportRecordingInto(ExportRecording(Swaying(), kPlates, ExportFormat::Mot, {}), ExportFormat::Mot, folder, "rec")
                  .result.status,
              NewFileStatus::Failed);
}

}  // namespace
}  // namespace footstation
