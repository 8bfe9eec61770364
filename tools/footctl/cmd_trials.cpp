// footctl trials: the catalogue's trials, newest first.

#include <cstdio>
#include <string>

#include "core/number_format.h"
#include "footctl/command.h"
#include "footctl/recording_report.h"
#include "footctl/trial_options.h"
#include "platform/folders.h"
#include "storage/storage_layout.h"

namespace footctl {
namespace {

// Prints the catalogue's trials as one JSON list or as one line of text per trial. Run opens the
// catalogue, fetches the trials that match the filters in a single call, and then asks the
// catalogue whether that reading failed and whether there is a notice to pass on. A failed reading
// prints no list at all, while a notice lets the list through but still ends with 1. Both messages
// go to standard error, so the JSON on standard output stays readable for scripts.
const std::string kUsage = std::string() +
    "usage: footctl trials [--data-root DIR] [--catalogue URL] [--subject ID] [--search TEXT] [--json]\n"
    "\n"
    "Lists the trials of the data root's catalogue (catalogue.db) or of the clinic's server\n"
    "(--catalogue), newest first, after sending what waits in the data root's queue: each recording's\n"
    "name, subject, condition, start, length in seconds (\"-\" while a trial is not completed: it is\n"
    "being recorded, or a crash cut it off and footctl recover has not run yet) and whether the\n"
    "plates were calibrated.\n"
    "\n"
    "  --subject ID     only this subject's trials\n"
    "  --search TEXT    only the trials of subjects whose ID or name holds TEXT (any letter case)\n"
    "  --json           print a JSON list of {\"recording\",\"subject\",\"vision\",\"surface\",\"stance\",\n"
    "                   \"note\",\"start\",\"station\",\"durationS\",\"calibrated\"}\n"
    + footstation::InstallationUsage({"data-root"}) + CatalogueOptionsUsage() +
    "\n"
    "Exit status: 0 when listed, 1 when the catalogue cannot be opened or read, or was found damaged\n"
    "(kept aside as catalogue.damaged-<time>.db, a new one started: what is listed is not all), 2 for\n"
    "a usage error.";

Command MakeCommand();
// Needs kUsage to be ready, so it must stay below it; the registration happens before main runs.
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("trials");
    std::vector<std::string> valueOptions = {"data-root", "subject", "search"};
    valueOptions.insert(valueOptions.end(), kCatalogueOptions.begin(), kCatalogueOptions.end());
    Options o(args, valueOptions, {"json"});
    if (!o.ok()) return UsageError(self, o.error());
    if (const auto error = ReadCatalogueOptions(o)) return UsageError(self, *error);
    if (!o.Positional().empty()) return UsageError(self, "unexpected argument " + o.Positional().front());
    footstation::Installation installation;
    if (const auto error = ReadInstallation(o, {"data-root"}, installation)) return UsageError(self, *error);
    const std::unique_ptr<footstation::Catalogue> catalogue = OpenCatalogue("trials");
    if (!catalogue) return 1;
    // A filter that was not given goes in as an empty string. The order of the list is the
    // catalogue's own, as nothing is sorted here.
    const std::vector<footstation::Trial> trials = catalogue->Trials({o.ValueOr("subject", ""), o.ValueOr("search", "")});
    // Has to be asked after Trials, whose plain list cannot tell a failed reading from a catalogue
    // with few trials.
    if (const std::string e = catalogue->ReadError(); !e.empty()) {
        // Never a shorter list as if it were all.
        std::fprintf(stderr, "footctl trials: %s\n", e.c_str());
        return 1;
    }
    // A damaged catalogue was kept aside: what is listed is not all there was.
    const std::string notice = catalogue->Notice();
    if (o.Has("json")) {
        std::string j = "[";
        for (std::size_t i = 0; i < trials.size(); ++i) {
            const footstation::Trial& t = trials[i];
            // A comma goes before each trial except the first, so no trailing comma arises and an
            // empty catalogue prints as [].
            if (i) j += ",";
            // A missing subject or length is written as null and keeps its key, so a script can
            // tell "not completed" from a length of 0. Texts pass through JsonString, as a note
            // may hold quotes or line breaks.
            j += "{\"recording\":" + JsonString(t.recording) +
                 ",\"subject\":" + (t.subjectId.empty() ? std::string("null") : JsonString(t.subjectId)) +
                 ",\"vision\":" + JsonString(t.condition.vision) + ",\"surface\":" + JsonString(t.condition.surface) +
                 ",\"stance\":" + JsonString(t.condition.stance) + ",\"note\":" + JsonString(t.condition.note) +
                 ",\"start\":" + JsonString(t.start) + ",\"station\":" + JsonString(t.station) +
                 ",\"durationS\":" + (t.durationS ? JsonNumber(*t.durationS) : std::string("null")) +
                 ",\"calibrated\":" + (t.calibration.Complete() ? "true" : "false") + "}";
        }
        // The list is closed and printed even when there is a notice; the exit status of 1 is what
        // tells a script that trials may be missing.
        std::printf("%s]\n", j.c_str());
        if (!notice.empty()) std::fprintf(stderr, "footctl trials: %s\n", notice.c_str());
        return notice.empty() ? 0 : 1;
    }
    for (const footstation::Trial& t : trials) {
        // Shows the ID, or "-" without one, and adds the name in brackets only if there is one, so
        // no empty brackets are printed.
        std::string subject = t.subjectId.empty() ? "-" : t.subjectId;
        if (!t.subjectName.empty()) subject += " (" + t.subjectName + ")";
        const std::string condition = footstation::ConditionText(t.condition);
        // The c_str() of the formatted length stays valid here because a temporary lives until the
        // whole printf call is over; keeping that pointer in a variable first would leave it
        // dangling. A trial of 30 s prints "30.0 s" and one without a length "- s". The two spaces
        // before the note are printed only with a note, so other lines do not end in blanks.
        std::printf("%s  %s  %s  %s  %s s  %s%s%s\n", t.recording.c_str(), subject.c_str(),
                    condition.empty() ? "-" : condition.c_str(), t.start.c_str(),
                    t.durationS ? footstation::FormatF1(*t.durationS).c_str() : "-",
                    t.calibration.Complete() ? "calibrated" : "not calibrated", t.condition.note.empty() ? "" : "  ",
                    t.condition.note.c_str());
    }
    if (!notice.empty()) std::fprintf(stderr, "footctl trials: %s\n", notice.c_str());
    return notice.empty() ? 0 : 1;
}

Command MakeCommand() { return {"trials", "list the catalogue's subjects' trials", kUsage, Run}; }

}  // namespace
}  // namespace footctl
