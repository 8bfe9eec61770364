// The station's own files as a hostile or careless hand leaves them: a named pipe, a link to
// /dev/zero or a folder in place of each. Every reader refuses it at once with the reason (a pipe
// kept the window from appearing and froze the review; /dev/zero was read until memory ran out).

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/log.h"
#include "measure/plate_calibration.h"
#include "recordings/protocol.h"
#include "recordings/sqlite_catalogue.h"
#include "recordings/trial_keeper.h"
#include "storage/silent_spans.h"
#include "storage/storage_layout.h"
#include "support/test_support.h"

#ifndef _WIN32  // named pipes and /dev/zero
#include <sys/stat.h>

namespace footstation {
namespace {

// The recording's name with its video extension; the side file and the silent spans file are both
// named by adding to it.
const std::string kBase = "recording_2026_01_02_03_04_05_006.mp4";

// Crosses three wrong kinds with six station files, 18 pairs in all. Each pair plants the wrong
// thing where the file belongs, runs that file's real reader, and looks for the kind's word in the
// error it reports or logs.
TEST(StationFiles, APipeADeviceOrAFolderInPlaceOfAStationFileIsRefusedAtOnce) {
    struct Kind {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* says;
    } kinds[] = {
        {"named pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "named pipe"},
        {"link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }, "device"},
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "folder"},
    };
    // Each station file, and what its reader makes of it: the error it reports or logs.
    struct File {
        const char* name;
        // Plain function pointers, so the lambdas below cannot capture anything; they get the root
        // as an argument and reach kBase because it is at namespace scope.
        std::filesystem::path (*where)(const std::filesystem::path& root);
        std::string (*read)(const std::filesystem::path& root);
    } files[] = {
        {"settings.json", [](const std::filesystem::path& r) { return SettingsFilePath(r); },
         [](const std::filesystem::path& r) {
             // A refused settings file must not yield half a result: neither the left calibration
             // nor the left empty value may be set.
             const StationSettings s = LoadSettings(r);
             EXPECT_FALSE(s.calibration.left || s.emptyLeft);
             return s.error;
         }},
        {"protocols.json", [](const std::filesystem::path& r) { return r / "protocols.json"; },
         [](const std::filesystem::path& r) {
             // LoadProtocols() returns no error, so the reason is taken from the last log line. If
             // nothing was logged, the empty string fails the search below.
             ScopedLogCapture log;
             EXPECT_EQ(LoadProtocols(r).size(), 1u);  // the station's own alone
             return log.sink().Entries().empty() ? std::string() : log.sink().Entries().back().line;
         }},
        {"side file", [](const std::filesystem::path& r) { return r / "yalidian" / (kBase + ".txt.meta"); },
         [](const std::filesystem::path& r) { return ReadRecordingCalibration(r / "yalidian" / (kBase + ".txt")).error; }},
        {"silent spans", [](const std::filesystem::path& r) { return r / "yalidian" / (kBase + ".silent"); },
         [](const std::filesystem::path&) {
             // This reader gets only the recording's name and finds the folder through the data
             // root, which is why the loop sets one.
             ScopedLogCapture log;
             EXPECT_TRUE(LoadSilentSpans(kBase).empty());
             return log.sink().Entries().empty() ? std::string() : log.sink().Entries().back().line;
         }},
        {"catalogue", [](const std::filesystem::path& r) { return SqliteCatalogue::PathIn(r); },
         [](const std::filesystem::path& r) {
             SqliteCatalogue catalogue(SqliteCatalogue::PathIn(r));
             EXPECT_FALSE(catalogue.ok());
             return catalogue.error();
         }},
        {"catalogue's journal", [](const std::filesystem::path& r) { return r / "catalogue.db-wal"; },
         [](const std::filesystem::path& r) {
             // SQLite keeps its write-ahead log in this file beside the database. The database
             // itself does not exist yet here, and opening must still be refused.
             SqliteCatalogue catalogue(SqliteCatalogue::PathIn(r));
             EXPECT_FALSE(catalogue.ok());
             return catalogue.error();
         }},
    };
    for (const Kind& kind : kinds) {
        for (const File& file : files) {
            SCOPED_TRACE(std::string(kind.name) + " as the " + file.name);
            // A new folder for each pair, so that nothing planted earlier can cause the refusal.
            test::TempDir dir;
            const std::filesystem::path root = dir.path();
            // The makers do not create parent folders, and two of the files live in this one.
            std::filesystem::create_directories(root / "yalidian");
            const ScopedDataRoot dataRoot(root);
            kind.make(file.where(root));
            // Opening a pipe for reading normally blocks until a writer comes, and none does here;
            // a reader that simply opened it would hang the test at this call.
            const std::string error = file.read(root);
            EXPECT_NE(error.find(kind.says), std::string::npos) << error;
        }
    }
}

TEST(StationFiles, TheCatalogueNeedsItsFolderToBeAFolder) {
    test::TempDir dir;
    const std::filesystem::path root = dir.path() / "root";
    // Puts a regular file where the data root should be, so the catalogue's path runs through
    // something that cannot hold it.
    std::ofstream(root) << "not a folder";
    SqliteCatalogue catalogue(SqliteCatalogue::PathIn(root));
    EXPECT_FALSE(catalogue.ok());
    EXPECT_NE(catalogue.error().find("is not a folder"), std::string::npos) << catalogue.error();
}

}  // namespace
}  // namespace footstation

#endif  // _WIN32
