// footctl calibrate: one plate's calibration with a known mass, in two steps: the empty plate's
// total, then the total with the mass on it, which gives the plate's factor in kg per total unit.

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/frame_loop.h"
#include "core/typed_number.h"
#include "footctl/command.h"
#include "footctl/live_measurement.h"
#include "measure/plate_calibration.h"
#include "platform/folders.h"
#include "platform/stop_signals.h"
#include "recordings/trial_form.h"
#include "storage/storage_layout.h"

namespace footctl {
namespace {

// Averages one plate's live total and either keeps it as the empty reading or turns it into a
// factor. Run settles the options first, then loads the stored settings, then opens the link and
// ticks the live loop until the sampler has a result or a stop signal comes. The two steps are
// separate runs of the program joined only by the settings under the data root: --empty saves the
// reading that a later --mass run starts from. A refusal at any point returns before SaveSettings,
// so the stored values change only after a reading was accepted.
const char* kUsageHead =
    "usage: footctl calibrate --plate left|right (--empty | --mass KG) [--left-port P] [--right-port P]\n"
    "                         [--bind ADDRESS] [--accept NETS] [--left-sender A] [--right-sender A]\n"
    "                         [--seconds S] [--data-root DIR] [--left-factor-range MIN:MAX]\n"
    "                         [--right-factor-range MIN:MAX] [--accept-change]\n"
    "\n"
    "Calibrates one plate with a known mass. First, with the plate empty, --empty averages its total\n"
    "over S seconds (default 2) and keeps it; then, with a known mass on the plate, --mass KG does the\n"
    "same and stores the plate's factor, KG / (loaded - empty) kg per total unit, with today's date in\n"
    "the data root's settings.json. A reading is refused with the reason when the plate sends nothing,\n"
    "its readings are not steady, it is at the top of its range, or the mass barely changes it; a\n"
    "factor outside the plate's plausible range is refused (a mass typed wrong), one that differs from\n"
    "the plate's last by more than 10 % needs --accept-change, and an empty reading older than 5\n"
    "minutes is taken again first.\n"
    "Prints the plate's total and, after --mass, the factor.\n"
    "\n"
    "  --plate left|right  the plate to calibrate\n"
    "  --empty             take the empty plate's reading\n"
    "  --mass KG           take the reading with KG kilograms on the plate and store the factor\n"
    "  --seconds S         how long a reading averages (default 2)\n"
    "  --accept-change     store a factor more than 10 % away from the plate's last one\n"
    ;
const char* kUsageTail =
    "\n"
    "Exit status: 0 when the reading was taken (and the factor stored), 1 when it was refused or\n"
    "could not be stored, 2 for a usage error.";

// Declared ahead because the registration below calls it, while its body needs Run, which comes
// later.
Command MakeCommand();
// Runs MakeCommand during static initialisation. The two usage pointers refer to literals and are
// set before that, so they can be used there.
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("calibrate");
    // The link options come from LiveMeasurement's own list because the same o is handed to
    // live.Open further down.
    std::vector<std::string> valueOptions = LiveMeasurement::kLinkOptions;
    valueOptions.insert(valueOptions.end(), {"plate", "mass", "seconds", "data-root", "left-factor-range", "right-factor-range"});
    Options o(args, valueOptions, {"empty", "accept-change"});
    if (!o.ok()) return UsageError(self, o.error());
    if (!o.Positional().empty()) return UsageError(self, "unexpected argument " + o.Positional().front());
    const std::string plate = o.ValueOr("plate", "");
    if (plate != "left" && plate != "right") return UsageError(self, "--plate takes left or right");
    // Equal answers mean both options or neither, so exactly one of the two gets past this line.
    if (o.Has("empty") == o.Has("mass")) return UsageError(self, "give either --empty or --mass KG");
    // The mass as the calibration dialog reads it: "12,5", "12.5" and "12.5 kg" alike, within its range.
    const footstation::TypedNumber typedMass =
        o.Has("mass") ? footstation::ReadTypedNumber(o.ValueOr("mass", ""), footstation::kCalibrationMassField) : footstation::TypedNumber{};
    // An --empty run carries a default TypedNumber to this test, so a default one has to count as
    // ok.
    if (!typedMass.ok()) return UsageError(self, "--mass: " + typedMass.error);
    // The 0 is for --empty runs, which return before mass is used.
    const double mass = typedMass.value.value_or(0.0);
    footstation::CalibrationSettings settings;
    settings.steadySeconds = o.Number("seconds", settings.steadySeconds);
    // Asked a second time because Number has read a value from o since the first check.
    if (!o.ok()) return UsageError(self, o.error());
    footstation::Installation installation;
    std::vector<std::string_view> installationOptions = LiveMeasurement::kInstallationOptions;
    installationOptions.insert(installationOptions.end(), {"data-root", "left-factor-range", "right-factor-range"});
    if (const auto error = ReadInstallation(o, installationOptions, installation)) return UsageError(self, *error);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too; 0 is
    // refused and 60 accepted.
    if (!(settings.steadySeconds > 0 && settings.steadySeconds <= 60))
        return UsageError(self, "--seconds takes a number above 0, at most 60");
    // The plates' plausible factors: installation settings, as the station's.
    settings.leftRange = installation.leftFactorRange;
    settings.rightRange = installation.rightFactorRange;
    // Set before LoadSettings and JudgeFactor run; settings carries the same two ranges to the
    // calls that take it.
    footstation::SetInstallationFactorRanges(settings.leftRange, settings.rightRange);

    const std::filesystem::path root = footstation::StorageLayout::DataRoot();
    if (root.empty()) {
        std::fprintf(stderr, "footctl calibrate: there is no data root; give one with --data-root\n");
        return 1;
    }
    const bool left = plate == "left";
    // Holds both plates' values. Either save below passes the whole object back, so the other
    // plate's values go along with the one that changed.
    footstation::StationSettings stored = footstation::LoadSettings(root, settings);
    if (!stored.error.empty())
        std::fprintf(stderr, "footctl calibrate: %s; it is replaced by what this calibration stores\n", stored.error.c_str());
    // A reference into stored, not a copy: assigning to it is what puts a new reading into the
    // object that SaveSettings gets.
    std::optional<footstation::EmptyReading>& empty = left ? stored.emptyLeft : stored.emptyRight;
    if (o.Has("mass")) {
        // Checked before the link is opened, so nobody waits for a loaded reading that could not
        // be used. JudgeFactor's call below dereferences empty without a test and relies on this
        // check to have turned a missing reading away.
        if (const std::string problem = footstation::EmptyReadingProblem(empty, footstation::SystemWallClock().Now(), settings);
            !problem.empty()) {
            std::fprintf(stderr, "footctl calibrate: %s plate: %s (--empty)\n", plate.c_str(), problem.c_str());
            return 1;
        }
    }

    LiveMeasurement live;
    if (!live.Open("calibrate", installation, o)) return 1;
    // Declared after live, so it is destroyed first and its engine pointer to live.ui stays valid
    // for its whole life.
    footstation::PlateTotalSampler sampler;
    sampler.settings = settings;
    sampler.engine = &live.ui;
    sampler.left = left;
    live.loop.Add(sampler);
    footstation::InstallStopSignals();  // before the line that says it reads: a signal on reading it stops it
    std::fprintf(stderr, "reading the %s plate on ports %d (left) and %d (right) for %g s\n", plate.c_str(),
                 live.left.BoundPort(), live.right.BoundPort(), settings.steadySeconds);
    // Puts the line out at once for a program that waits for it before it acts.
    std::fflush(stderr);
    sampler.Begin();
    // The sampler advances only through Tick, on this thread. The 5 ms pause keeps the loop from
    // spinning; 2 s of reading takes at most about 400 passes.
    while (sampler.Running() && !footstation::StopRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        live.loop.Tick();
    }
    // Taken out of the loop before any of the returns below can destroy the sampler.
    live.loop.Remove(sampler);
    // Tests the result rather than the stop signal, so a signal that comes just as the reading
    // completes does not throw it away.
    if (!sampler.result) {
        std::fprintf(stderr, "footctl calibrate: stopped before the reading was complete\n");
        return 1;
    }
    const footstation::PlateTotalReading& reading = *sampler.result;
    if (!reading.ok()) {
        std::fprintf(stderr, "footctl calibrate: %s plate refused: %s (%zu of %zu steps with a datagram, spread %.2f units)\n",
                     plate.c_str(), std::string(footstation::CalibrationRefusalText(reading.refusal)).c_str(), reading.samples,
                     reading.steps, reading.spreadUnits);
        return 1;
    }
    if (o.Has("empty")) {
        // The time is kept with the mean because the --mass run judges the reading's age by it.
        // The plate's factor is left as it was.
        empty = footstation::EmptyReading{reading.meanUnits, footstation::IsoDateTime(footstation::SystemWallClock().Now())};
        if (const std::string error = footstation::SaveSettings(root, stored); !error.empty()) {
            std::fprintf(stderr, "footctl calibrate: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s plate empty: %.3f total units\n", plate.c_str(), reading.meanUnits);
        return 0;
    }
    // Also a reference into stored, and without a value when the plate has no calibration yet.
    // JudgeFactor must see the old value before it is overwritten below.
    std::optional<footstation::PlateCalibration>& last = left ? stored.calibration.left : stored.calibration.right;
    // By the formula in the usage text, 20 kg with 100 units empty and 600 loaded gives 20 / (600
    // - 100) = 0.04 kg per unit.
    const footstation::FactorVerdict verdict = footstation::JudgeFactor(left, empty->units, reading.meanUnits, mass, last, settings);
    const footstation::PlateFactor& factor = verdict.factor;
    if (!verdict.ok()) {
        std::fprintf(stderr, "footctl calibrate: %s plate refused: %s (empty %.3f, loaded %.3f total units)\n",
                     plate.c_str(), verdict.reason.c_str(), empty->units, reading.meanUnits);
        return 1;
    }
    // Unlike the refusal above, a question can be overruled. With a last factor of 0.040, a new
    // 0.045 is 12.5 % away, past the 10 % the usage names, and needs --accept-change.
    if (!verdict.question.empty() && !o.Has("accept-change")) {
        std::fprintf(stderr, "footctl calibrate: %s plate not stored: %s (give --accept-change to store it)\n", plate.c_str(),
                     verdict.question.c_str());
        return 1;
    }
    const footstation::PlateCalibration calibration{factor.kgPerUnit, footstation::IsoDateTime(footstation::SystemWallClock().Now())};
    // Changes stored through the reference, so it has to come before SaveSettings.
    last = calibration;
    if (const std::string error = footstation::SaveSettings(root, stored); !error.empty()) {
        std::fprintf(stderr, "footctl calibrate: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s plate with %g kg: %.3f total units\n", plate.c_str(), mass, reading.meanUnits);
    // Rounded to six significant digits for display only; the calibration was given the unrounded
    // factor.
    std::printf("%s plate factor: %.6g kg per total unit (%s)\n", plate.c_str(), factor.kgPerUnit,
                calibration.date.c_str());
    return 0;
}

Command MakeCommand() {
    return {"calibrate", "calibrate a plate with a known mass",
            kUsageHead + LiveMeasurement::LinkUsage() + footstation::InstallationUsage({"data-root", "left-factor-range", "right-factor-range"}) + kUsageTail, Run};
}

}  // namespace
}  // namespace footctl
