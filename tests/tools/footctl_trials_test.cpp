// footctl calibrate, record with a subject and condition, trials, metrics and export as a user
// runs them, on real datagrams: a calibration with known masses gives the recording's kg figures,
// and a recording killed mid-way stays listed beside its recovered data file.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "support/footctl_child.h"
#include "support/run_command.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sqlite3.h>

#include "recordings/sqlite_catalogue.h"
#include "storage/data_file.h"
#ifdef FOOTSTATION_HAVE_POSTGRES
#include "support/postgres_server.h"
#endif
#endif

#ifndef _WIN32

namespace footstation {
namespace {

using test::kFootctl;
using test::ShellQuote;

// Sends both plates their present datagrams every 5 ms until destroyed.
struct Plates {
    std::mutex mutex;
    std::string left, right;
    std::atomic<bool> stop{false};
    std::thread thread;
    Plates(int leftPort, int rightPort, std::string l, std::string r) : left(std::move(l)), right(std::move(r)) {
        thread = std::thread([=, this] {
            test::LoopbackSender sender;
            while (!stop) {
                {
                    std::lock_guard lock(mutex);
                    sender.Send(static_cast<std::uint16_t>(leftPort), left);
                    sender.Send(static_cast<std::uint16_t>(rightPort), right);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~Plates() {
        stop = true;
        thread.join();
    }
};

const std::string kEmpty = test::PlateDatagram(0, 0, 0, 0);
const std::string kLoad2000 = test::PlateDatagram(500, 500, 500, 500);  // 200 total units
const std::string kLoad1000 = test::PlateDatagram(250, 250, 250, 250);  // 100 total units

// Runs footctl with `args` while the plates send `left` and `right`; its exit status and output.
std::pair<int, std::string> RunWithPlates(std::vector<std::string> args, const std::string& left,
                                          const std::string& right) {
    for (const char* a : {"--left-port", "0", "--right-port", "0", "--bind", "127.0.0.1"}) args.push_back(a);
    test::FootctlChild child;
    if (!child.Start(args)) {
        const int code = child.Wait();  // ended before it received anything
        return {code, child.output};
    }
    Plates plates(child.leftPort, child.rightPort, left, right);
    const int code = child.Wait();
    return {code, child.output};
}

std::string Member(const std::string& json, const std::string& name) {
    const auto at = json.find("\"" + name + "\":");
    if (at == std::string::npos) return "(missing)";
    const auto from = at + name.size() + 3;
    return json.substr(from, json.find_first_of(",}", from) - from);
}

// The one data file in `root`'s data folder, and its samples per foot (-1 when there is none).
std::pair<std::filesystem::path, long> RecordedFile(const std::filesystem::path& root) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root / "yalidian", ec))
        if (e.path().extension() == ".txt") {
            const RecordingRead read = ReadDataFile(e.path());
            return {e.path(), read.zuoList ? static_cast<long>(read.zuoList->size()) : 0};
        }
    return {{}, -1};
}

TEST(FootctlTrials, AKnownMassCalibratesEachPlateAndTheRecordingReportsKilograms) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const std::string root = dir.path().string();
    const std::vector<std::string> common = {"--seconds", "0.5", "--data-root", root};
    auto calibrate = [&](std::vector<std::string> args, const std::string& l, const std::string& r) {
        args.insert(args.begin(), "calibrate");
        args.insert(args.end(), common.begin(), common.end());
        return RunWithPlates(args, l, r);
    };
    // The mass step needs the empty step first.
    EXPECT_EQ(calibrate({"--plate", "left", "--mass", "20"}, kLoad2000, kEmpty).first, 1);
    auto [code, out] = calibrate({"--plate", "left", "--empty"}, kEmpty, kEmpty);
    ASSERT_EQ(code, 0) << out;
    std::tie(code, out) = calibrate({"--plate", "left", "--mass", "20"}, kLoad2000, kEmpty);
    ASSERT_EQ(code, 0) << out;  // 20 kg over 200 units
    std::tie(code, out) = calibrate({"--plate", "right", "--empty"}, kEmpty, kEmpty);
    ASSERT_EQ(code, 0) << out;
    // A mass that changes the reading by under 2 units is refused, and stores nothing.
    std::tie(code, out) = calibrate({"--plate", "right", "--mass", "10"}, kEmpty, test::PlateDatagram(3, 3, 3, 3));
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("the mass barely changes the reading"), std::string::npos) << out;
    // The mass is read as the dialog reads it: a decimal comma is a point, another unit is refused.
    std::tie(code, out) = calibrate({"--plate", "right", "--mass", "12 lb"}, kEmpty, kLoad2000);
    EXPECT_EQ(code, 2) << out;
    std::tie(code, out) = calibrate({"--plate", "right", "--mass", "10,0 kg"}, kEmpty, kLoad2000);
    ASSERT_EQ(code, 0) << out;  // 10 kg over 200 units

    // A recording of 100 units a foot: 10 kg left, 5 kg right.
    std::tie(code, out) = RunWithPlates({"record", "--duration", "1", "--data-root", root, "--subject", "P-017",
                                         "--vision", "closed", "--surface", "foam", "--stance", "tandem",
                                         "--note", "first visit"},
                                        kLoad1000, kLoad1000);
    ASSERT_EQ(code, 0) << out;
    const auto data = std::filesystem::directory_iterator(dir.path() / "yalidian");
    std::string file;
    for (const auto& e : data)
        if (e.path().extension() == ".txt") file = e.path().string();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.find("P-017"), std::string::npos) << "the file keeps its time-stamp name";
    EXPECT_EQ(out.find("P-017"), std::string::npos) << "no subject detail in the log:\n" << out;

    const test::CommandResult metrics = test::RunCommand(ShellQuote(kFootctl) + " metrics --json " + ShellQuote(file));
    ASSERT_EQ(metrics.exitCode, 0) << metrics.output;
    EXPECT_EQ(Member(metrics.output, "leftMeanKg"), "10");
    EXPECT_EQ(Member(metrics.output, "rightMeanKg"), "5");
    // Both feet's load: 15 kg once both plates send; a sample at the start that only one plate's
    // datagram reached counts with that foot alone (exactly tested on a fixed recording elsewhere).
    EXPECT_NEAR(std::stod(Member(metrics.output, "bothMeanKg")), 15.0, 1.0) << metrics.output;
    EXPECT_EQ(Member(metrics.output, "leftKgPerUnit"), "0.1");
    EXPECT_EQ(Member(metrics.output, "rightKgPerUnit"), "0.05");

    const test::CommandResult trials =
        test::RunCommand(ShellQuote(kFootctl) + " trials --json --subject P-017 --data-root " + ShellQuote(root));
    ASSERT_EQ(trials.exitCode, 0) << trials.output;
    EXPECT_EQ(Member(trials.output, "subject"), "\"P-017\"");
    EXPECT_EQ(Member(trials.output, "vision"), "\"closed\"");
    EXPECT_EQ(Member(trials.output, "surface"), "\"foam\"");
    EXPECT_EQ(Member(trials.output, "stance"), "\"tandem\"");
    EXPECT_EQ(Member(trials.output, "note"), "\"first visit\"");
    EXPECT_EQ(Member(trials.output, "calibrated"), "true");
    EXPECT_NE(Member(trials.output, "durationS"), "null");
    EXPECT_EQ(test::RunCommand(ShellQuote(kFootctl) + " trials --json --subject P-99 --data-root " + ShellQuote(root))
                  .output,
              "[]\n");

    const test::CommandResult csv = test::RunCommand(ShellQuote(kFootctl) + " export " + ShellQuote(file));
    ASSERT_EQ(csv.exitCode, 0);
    EXPECT_EQ(csv.output.rfind("# subject: P-017\n# condition: tandem, eyes closed, foam\n# note: first visit\n", 0), 0u)
        << csv.output.substr(0, 300);
    const auto header = csv.output.find("\nindex,time_s");
    ASSERT_NE(header, std::string::npos);
    EXPECT_NE(csv.output.find(",left_kg,right_kg\n"), std::string::npos);
    // The rows before the plates' first datagrams reached the recording (a busy machine) read 0.
    EXPECT_NE(csv.output.find(",10,5\n", header), std::string::npos) << csv.output.substr(header, 600);

    // A side file changed since (or damaged) is named against the trial's copy in the catalogue.
    const std::string side = file + ".meta";
    const std::string kept = test::ReadFile(side);
    const struct {
        std::string text;
        const char* says;
    } sides[] = {
        {R"({"calibration":{"left":{"kgPerUnit":0.2,"date":"2027-01-01T00:00:00"},"right":null}})",
         "the calibration beside the data file differs from its trial's in the catalogue (left 0.2 kg per unit (2027-01-01T00:00:00) in the side file, 0.1 kg per unit"},
        {R"({"calibration":{"left":{"kgPerUnit":3.5,"date":"2027-01-01T00:00:00"},"right":null}})",
         "the calibration side file is refused, loads in units: "},
    };
    for (const auto& c : sides) {
        std::ofstream(side, std::ios::binary | std::ios::trunc) << c.text;
        const test::CommandResult m = test::RunCommand(ShellQuote(kFootctl) + " metrics --json " + ShellQuote(file) + " 2>/dev/null");
        ASSERT_EQ(m.exitCode, 0) << m.output;
        EXPECT_NE(m.output.find(std::string("\"calibrationNote\":\"") + c.says), std::string::npos) << m.output;
        const test::CommandResult e = test::RunCommand(ShellQuote(kFootctl) + " export " + ShellQuote(file) + " 2>/dev/null");
        EXPECT_NE(e.output.find(std::string("# calibration note: ") + c.says), std::string::npos) << e.output.substr(0, 600);
    }
    std::ofstream(side, std::ios::binary | std::ios::trunc) << kept;
    EXPECT_NE(test::RunCommand(ShellQuote(kFootctl) + " metrics --json " + ShellQuote(file)).output.find("\"calibrationNote\":null"),
              std::string::npos);
}

TEST(FootctlTrials, CalibrateRefusesATypoAsksAboutAFarChangeAndRetakesAnOldEmptyReading) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const std::string root = dir.path().string();
    auto calibrate = [&](std::vector<std::string> args, const std::string& l) {
        args.insert(args.begin(), "calibrate");
        for (const char* a : {"--plate", "left", "--seconds", "0.5", "--data-root"}) args.push_back(a);
        args.push_back(root);
        return RunWithPlates(args, l, kEmpty);
    };
    ASSERT_EQ(calibrate({"--empty"}, kEmpty).first, 0);
    // 200 units for the mass: each line typed for the 20 kg on the plate.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
        const char* stored;  // the left factor in settings.json afterwards ("" for none)
    } steps[] = {
        {{"--mass", "200"}, 1, "a factor of 1 kg per unit is outside the left plate's plausible 0.04 … 0.25 kg per unit", ""},
        {{"--mass", "2"}, 1, "outside the left plate's plausible", ""},
        {{"--mass", "1e308"}, 2, "\"1e308\" is not a number of kg", ""},  // the dialogs' reader of typed numbers
        {{"--mass", "20"}, 0, "", "0.1"},
        {{"--mass", "24"}, 1, "would change by +20 %, from 0.1 kg per unit", "0.1"},
        {{"--mass", "24", "--accept-change"}, 0, "", "0.12"},
        {{"--mass", "20", "--left-factor-range", "0.15:0.3"}, 1, "plausible 0.15 … 0.3 kg per unit", "0.12"},
    };
    for (const auto& step : steps) {
        const auto [code, out] = calibrate(step.args, kLoad2000);
        EXPECT_EQ(code, step.code) << step.args[1] << "\n" << out;
        EXPECT_NE(out.find(step.says), std::string::npos) << out;
        const std::string settings = test::ReadFile(dir.path() / "settings.json");
        EXPECT_EQ(Member(settings, "kgPerUnit"), *step.stored ? step.stored : "(missing)") << settings;
    }
    // An empty reading from an hour ago is taken again before a factor is made of it.
    std::string settings = test::ReadFile(dir.path() / "settings.json");
    const auto date = settings.find("\"date\":\"", settings.find("\"empty\""));
    ASSERT_NE(date, std::string::npos) << settings;
    settings.replace(date + 8, 19, "2020-01-01T00:00:00");
    std::ofstream(dir.path() / "settings.json", std::ios::binary | std::ios::trunc) << settings;
    const auto [code, out] = calibrate({"--mass", "24"}, kLoad2000);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("min old (at most 5 min): take it again"), std::string::npos) << out;
}

TEST(FootctlTrials, ARecordingTakesItsFirstSampleWhenItStartsHoweverSlowTheCatalogue) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const std::string root = dir.path().string();
    // Another program holds the catalogue, locked for readers too, for 6.5 s: the look for trials
    // that a crash cut off gives up after its 5 s, then the trial's catalogue waits the rest once
    // the plates' links are up, before the capture starts.
    const std::string db = (dir.path() / "catalogue.db").string();
    const std::string script =
        "import sqlite3, sys, time\n"
        "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "c.execute('BEGIN EXCLUSIVE')\n"
        "c.execute('CREATE TABLE other (x)')\n"
        "print('locked', flush=True)\n"
        "time.sleep(6.5)\n"
        "c.execute('COMMIT')\n";
    std::FILE* holder = test::OpenPipe("/usr/bin/python3 -c " + ShellQuote(script) + " " + ShellQuote(db));
    ASSERT_NE(holder, nullptr);
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, holder), nullptr);
    ASSERT_EQ(std::string(line), "locked\n");
    const auto [code, out] = RunWithPlates({"record", "--duration", "2", "--data-root", root, "--subject", "P-1"}, kEmpty, kEmpty);
    EXPECT_EQ(test::ClosePipe(holder), 0);
    ASSERT_EQ(code, 0) << out;
    // 2 s at 50 samples a second, give or take the step it stops in; before, the steps the
    // catalogue's wait held back came first (up to 2.5 s of them).
    const auto at = out.find(" samples per foot");
    ASSERT_NE(at, std::string::npos) << out;
    const int samples = std::stoi(out.substr(out.rfind('\n', at) + 1));
    EXPECT_GE(samples, 99) << out;
    EXPECT_LE(samples, 102) << out;
}

TEST(FootctlTrials, AKilledRecordingStaysListedBesideItsRecoveredDataFile) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const std::string root = dir.path().string();
    test::FootctlChild child;
    ASSERT_TRUE(child.Start({"record", "--left-port", "0", "--right-port", "0", "--bind", "127.0.0.1", "--duration",
                             "60", "--data-root", root, "--subject", "P-5", "--vision", "open"}))
        << child.output;
    {
        Plates plates(child.leftPort, child.rightPort, kLoad1000, kLoad1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        kill(child.pid, SIGKILL);
        EXPECT_EQ(child.Wait(), 128 + SIGKILL);
    }
    const std::string listBefore = test::RunCommand(ShellQuote(kFootctl) + " trials --json --data-root " + ShellQuote(root)).output;
    EXPECT_EQ(Member(listBefore, "durationS"), "null") << "listed, not completed, before recovery";
    const test::CommandResult recovered = test::RunCommand(ShellQuote(kFootctl) + " recover --data-root " + ShellQuote(root));
    ASSERT_EQ(recovered.exitCode, 0) << recovered.output;
    const test::CommandResult trials =
        test::RunCommand(ShellQuote(kFootctl) + " trials --json --data-root " + ShellQuote(root));
    const std::string recording = Member(trials.output, "recording");
    ASSERT_GT(recording.size(), 2u) << trials.output;
    EXPECT_EQ(Member(trials.output, "subject"), "\"P-5\"");
    // The stop never came: the trial takes the length of the samples recovered.
    const double length = std::stod(Member(trials.output, "durationS"));
    EXPECT_GT(length, 0.4);
    EXPECT_LT(length, 1.6);
    const std::filesystem::path dataFile =
        dir.path() / "yalidian" / (recording.substr(1, recording.size() - 2) + ".txt");
    EXPECT_TRUE(std::filesystem::exists(dataFile)) << dataFile << "\n" << recovered.output;
    EXPECT_EQ(recovered.output, dataFile.string() + "\n");
}

// Another program (a database browser with unsaved edits) holds a write transaction on the
// catalogue for the whole recording: every sample is recorded, the trial waits in the queue and
// says so, and reaches the catalogue once the other program lets go.
TEST(FootctlTrials, ACatalogueLockedByAnotherProgramLosesNoSampleAndNoTrial) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const std::string root = dir.path().string();
    const std::string database = SqliteCatalogue::PathIn(dir.path()).string();
    { ASSERT_TRUE(SqliteCatalogue(SqliteCatalogue::PathIn(dir.path())).ok()); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO subjects (id) VALUES ('unsaved edit')", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto [code, out] = RunWithPlates({"record", "--duration", "4", "--data-root", root, "--subject", "P-8"}, kLoad1000, kLoad1000);
    EXPECT_EQ(code, 0) << out;
    const auto [file, samples] = RecordedFile(dir.path());
    EXPECT_EQ(samples, 200) << "4 s of 50 samples a second, none lost to the lock\n" << out;
    EXPECT_NE(out.find("catalogue change(s) wait in the data root's queue"), std::string::npos) << out;

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const test::CommandResult trials = test::RunCommand(ShellQuote(kFootctl) + " trials --json --data-root " + ShellQuote(root));
    ASSERT_EQ(trials.exitCode, 0) << trials.output;
    EXPECT_EQ(Member(trials.output, "subject"), "\"P-8\"") << trials.output;
    EXPECT_EQ(Member(trials.output, "durationS"), "4") << trials.output;
    EXPECT_EQ(file.filename().string(), Member(trials.output, "recording").substr(1, file.filename().string().size() - 4) + ".txt");
}

// A page of the catalogue overwritten (a bad block): footctl trials says that the catalogue is
// damaged and kept aside and exits 1, never a shorter list with exit 0.
TEST(FootctlTrials, ADamagedCatalogueIsKeptAsideAndTheListSaysItIsNotAll) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::TempDir dir;
    const std::filesystem::path file = SqliteCatalogue::PathIn(dir.path());
    {
        SqliteCatalogue catalogue(file);
        for (int i = 0; i < 200; ++i) {
            Trial t;
            t.recording = "recording_" + std::to_string(1000 + i) + ".mp4";
            t.condition.note = std::string(200, 'n');
            ASSERT_EQ(catalogue.BeginTrial(t), "");
        }
    }  // closed: its log is in the file
    ASSERT_GT(std::filesystem::file_size(file), 4096u * 12);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096 * 10 + 64);
        f << std::string(512, '\xff');
    }
    const test::CommandResult listed = test::RunCommand(ShellQuote(kFootctl) + " trials --json --data-root " + ShellQuote(dir.path().string()) + " 2>&1");
    EXPECT_EQ(listed.exitCode, 1) << listed.output;
    EXPECT_NE(listed.output.find("is damaged"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("kept aside as " + (dir.path() / "catalogue.damaged-").string()), std::string::npos) << listed.output;
    std::size_t aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("catalogue.damaged-", 0) == 0 && e.path().extension() == ".db") ++aside;
    EXPECT_EQ(aside, 1u);
}

#ifdef FOOTSTATION_HAVE_POSTGRES
// A station whose server refuses its password, or is not there, records as always; its trial waits
// in its queue, and the next footctl trials with the right password sends it.
TEST(FootctlTrials, AWrongPasswordOrAnAbsentServerIsSaidClearlyAndTheStationStillRecords) {
    ASSERT_FALSE(kFootctl.empty()) << "footctl was not built";
    test::PostgresServer server;
    ASSERT_TRUE(server.Start()) << server.error;
    test::TempDir dir;
    const std::filesystem::path wrong = dir.path() / "wrong.pw";
    {
        std::ofstream(wrong) << "not-the-password\n";
    }
    ASSERT_EQ(::chmod(wrong.c_str(), 0600), 0);
    const std::string absent = "postgresql://station@127.0.0.1:" + std::to_string(test::PostgresServer::FreePort()) + "/clinic";
    struct Case {
        const char* name;
        std::string url, passwordFile, said;
    };
    const Case cases[] = {
        {"wrong password", server.Url(), wrong.string(), "password authentication failed for user \"station\""},
        {"absent server", absent, server.passwordFile.string(), "Connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir station;
        const auto [code, out] = RunWithPlates({"record", "--duration", "1", "--data-root", station.path().string(), "--subject", "P-3",
                                                "--catalogue", c.url, "--catalogue-password-file", c.passwordFile, "--station-id", "east"},
                                               kLoad1000, kLoad1000);
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(RecordedFile(station.path()).second, 50) << out;
        EXPECT_NE(out.find("2 catalogue change(s) wait in the data root's queue"), std::string::npos) << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        EXPECT_NE(out.find(c.url), std::string::npos) << "the message names the server";
        EXPECT_EQ(out.find(server.password), std::string::npos) << "never the password";

        const test::CommandResult sent = test::RunCommand(
            ShellQuote(kFootctl) + " trials --json --data-root " + ShellQuote(station.path().string()) + " --catalogue " +
            ShellQuote(server.Url()) + " --catalogue-password-file " + ShellQuote(server.passwordFile.string()) + " 2>&1");
        ASSERT_EQ(sent.exitCode, 0) << sent.output;
        EXPECT_EQ(Member(sent.output, "station"), "\"east\"") << sent.output;
        EXPECT_EQ(Member(sent.output, "durationS"), "1") << sent.output;
    }
    // Each sent once: the two cases' trials, no more.
    const test::CommandResult all = test::RunCommand(ShellQuote(kFootctl) + " trials --json --data-root " + ShellQuote(dir.path().string()) +
                                                     " --catalogue " + ShellQuote(server.Url()) + " --catalogue-password-file " +
                                                     ShellQuote(server.passwordFile.string()));
    std::size_t listed = 0;
    for (std::size_t at = 0; (at = all.output.find("\"recording\"", at)) != std::string::npos; ++at) ++listed;
    EXPECT_EQ(listed, 2u) << all.output;
}
#endif

}  // namespace
}  // namespace footstation

#endif
