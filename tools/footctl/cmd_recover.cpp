// footctl recover: turns the capture journals that a crash left in the data folder into the data
// files of their recordings (storage/journal_recovery.h). Prints each recovered data file's path
// on standard output and what was done on standard error.

#include <cstdint>
#include <cstdio>
#include <string>

#include "footctl/command.h"
#include "footctl/trial_options.h"
#include "platform/folders.h"
#include "storage/journal_recovery.h"
#include "storage/mat_frames.h"
#include "storage/storage_layout.h"

namespace footctl {
namespace {

// Recovers cut-off recordings on request and tells a calling script how it went. Run checks the
// options, settles the data root, then works through the capture journals, the mat journals and
// the cut-off trials, in that order. The registration object enters the command in the table while
// the program starts up, and Run looks itself up there again to word its usage errors. Only the
// paths of recovered data files go to standard output; counts and messages go to standard error.
const std::string kUsage = std::string() +
    "usage: footctl recover [--data-root DIR] [--catalogue URL]\n"
    "\n"
    "While a recording runs, its samples are journalled in the data folder (<name>.journal beside\n"
    "the data file to be). A recording cut off by a crash, a kill or a power cut leaves its journal\n"
    "behind; this command writes each such journal's samples as the recording's data file\n"
    "(<name>.txt, the ordinary data file), drops a half-written last entry and removes the journal.\n"
    "A damaged entry (a flipped bit, a bad block) is counted and its sample keeps the last good\n"
    "values, so every good entry before and after it keeps its time; the damaged samples are marked\n"
    "in <name>.silent and the journal is kept beside the data file as <name>.journal.damaged.\n"
    "A recording killed before it held any sample or video frame is removed. A journal longer than\n"
    "the longest recording (24 hours) is not read; it is reported with its size and left in place.\n"
    "An existing data file is never overwritten: samples it does not hold go beside it as\n"
    "<name>-2.txt. A journal that a running recording is still writing is left alone. The\n"
    "recording's video is left as it is; it pairs with the recovered data file by name. The station\n"
    "and footctl record do the same when they start.\n"
    "\n" + footstation::InstallationUsage({"data-root"}) + CatalogueOptionsUsage() +
    "\n"
    "Exit status: 0 when every journal was recovered (or there was none), 1 when one could not be,\n"
    "2 for a usage error.";

Command MakeCommand();
// Has to stay below kUsage: objects of one file are initialised from top to bottom, and
// MakeCommand reads kUsage while this one is being built.
const CommandRegistration registration(MakeCommand());

int Run(const std::vector<std::string>& args) {
    const Command& self = Commands().at("recover");
    std::vector<std::string> valueOptions = {"data-root"};
    valueOptions.insert(valueOptions.end(), kCatalogueOptions.begin(), kCatalogueOptions.end());
    Options o(args, valueOptions, {});
    if (!o.ok()) return UsageError(self, o.error());
    if (const auto error = ReadCatalogueOptions(o)) return UsageError(self, *error);
    if (!o.Positional().empty()) return UsageError(self, "unexpected argument " + o.Positional().front());
    footstation::Installation installation;
    if (const auto error = ReadInstallation(o, {"data-root"}, installation)) return UsageError(self, *error);
    // Asked only after ReadInstallation, which settles the data root. Without a root this ends
    // with 1, not with the 2 of a usage error.
    if (footstation::StorageLayout::DataFolder().empty()) {
        std::fprintf(stderr, "footctl recover: there is no data root; give one with --data-root\n");
        return 1;
    }
    int status = 0;
    int recovered = 0, removed = 0, damagedJournals = 0;
    std::uint64_t damaged = 0;
    // The call does the recovery and returns one result per journal. A failure only sets the
    // status and the loop goes on, so the remaining results are still printed and counted. An
    // outcome other than the three tested here changes neither a count nor the status.
    for (const footstation::JournalRecovery& r : footstation::RecoverCaptureJournals()) {
        if (r.outcome == footstation::JournalRecovery::Outcome::Recovered) {
            ++recovered;
            std::printf("%s\n", footstation::PathToUtf8(r.dataFile).c_str());
        }
        // Counted apart from the outcome, because a recovered journal can hold damaged entries
        // too. Two journals with 1 and 3 of them give "4 damaged entries skipped in 2 journal(s)";
        // a single one gives "1 damaged entry".
        if (r.damagedEntries > 0) {
            ++damagedJournals;
            damaged += r.damagedEntries;
        }
        if (r.outcome == footstation::JournalRecovery::Outcome::RemovedEmpty) ++removed;
        if (r.outcome == footstation::JournalRecovery::Outcome::Failed) status = 1;
    }
    std::string summary = std::to_string(recovered) + " recording(s) recovered in " +
                          footstation::PathToUtf8(footstation::StorageLayout::DataFolder());
    if (damaged > 0)
        summary += "; " + std::to_string(damaged) + " damaged entr" + (damaged == 1 ? "y" : "ies") + " skipped in " +
                   std::to_string(damagedJournals) + " journal(s), kept as .journal.damaged";
    if (removed > 0) summary += "; " + std::to_string(removed) + " empty recording(s) removed";
    for (const std::string& line : footstation::RecoverMatJournals()) std::fprintf(stderr, "footctl recover: %s\n", line.c_str());
    std::fprintf(stderr, "footctl recover: %s\n", summary.c_str());
    // Has to follow the recovery above, since before it there is no recovered length to take. It
    // runs whatever the status is, so one failed journal does not hold up the trials of the
    // others.
    CompleteCutOffTrials("recover");  // their trials take the length of what was recovered
    return status;
}

Command MakeCommand() {
    return {"recover", "write the data files of recordings that a crash cut off", kUsage, Run};
}

}  // namespace
}  // namespace footctl
