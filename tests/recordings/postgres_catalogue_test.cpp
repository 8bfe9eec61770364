// The catalogue on a real PostgreSQL server of the test's own: two stations' trials in one list,
// a subject added by two stations at once kept once, a trial recorded while the server is stopped
// sent once when it is back, a change sent twice applied once; and what the station refuses to
// connect with (a password in the URL, a password file others can read, TLS asked of a server
// that has none).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <barrier>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "recordings/postgres_catalogue.h"
#include "recordings/station_catalogue.h"
#include "support/postgres_server.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using namespace std::chrono_literals;

struct PostgresCatalogueTest : ::testing::Test {
    test::PostgresServer server;
    void SetUp() override { ASSERT_TRUE(server.Start()) << server.error; }

    CatalogueSettings Settings(const std::string& station) const {
        CatalogueSettings s;
        s.url = server.Url();
        s.passwordFile = server.passwordFile;
        s.stationId = station;
        s.retrySeconds = 0.2;
        s.readRetrySeconds = 0.2;
        return s;
    }
    std::unique_ptr<QueuedCatalogue> Station(const std::filesystem::path& root, const std::string& station) const {
        std::string error;
        auto c = OpenStationCatalogue(Settings(station), root, error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    std::unique_ptr<PostgresCatalogue> Direct() const {
        auto c = std::make_unique<PostgresCatalogue>(PostgresCatalogue::Connection{server.Url(), server.password});
        EXPECT_TRUE(c->ok()) << c->error();
        return c;
    }
    static Trial MakeTrial(const std::string& recording, const std::string& subject, const std::string& station) {
        Trial t;
        t.recording = recording;
        t.subjectId = subject;
        t.station = station;
        t.condition = {"tandem", "closed", "foam", "a note, with 'quotes'; DROP TABLE trials"};
        t.start = "2026-12-30T10:11:12";
        t.calibration.left = PlateCalibration{0.1, "2026-12-20T08:00:00"};
        return t;
    }
};

TEST_F(PostgresCatalogueTest, TwoStationsTrialsAreListedTogetherEachWithItsStation) {
    test::TempDir a, b;
    auto east = Station(a.path(), "east");
    auto west = Station(b.path(), "west");
    ASSERT_TRUE(east && west);
    EXPECT_EQ(east->BeginTrial(MakeTrial("recording_2026_12_30_10_00_00_000.mp4", "S-1", "east")), "");
    EXPECT_EQ(east->CompleteTrial("recording_2026_12_30_10_00_00_000.mp4", 30.0, "left 1.00-1.20"), "");
    EXPECT_EQ(west->SaveSubject({"S-2", "Ada", 1980, "f", 170.0, 61.5}), "");
    EXPECT_EQ(west->BeginTrial(MakeTrial("recording_2026_12_30_11_00_00_000.mp4", "S-2", "west")), "");
    ASSERT_TRUE(east->Drain(20s)) << east->Problem();
    ASSERT_TRUE(west->Drain(20s)) << west->Problem();

    // Each station lists both, the newest first, as the server has them.
    for (QueuedCatalogue* station : {east.get(), west.get()}) {
        const std::vector<Trial> trials = station->Trials();
        ASSERT_EQ(station->ReadError(), "");
        ASSERT_EQ(trials.size(), 2u);
        EXPECT_EQ(trials[0].station, "west");
        EXPECT_EQ(trials[0].subjectName, "Ada");
        EXPECT_FALSE(trials[0].Complete());
        EXPECT_EQ(trials[1].station, "east");
        EXPECT_EQ(trials[1].durationS, 30.0);
        EXPECT_EQ(trials[1].silentSpans, "left 1.00-1.20");
        EXPECT_EQ(trials[1].condition, MakeTrial("", "", "").condition) << "text from outside is a bound value, never SQL";
        EXPECT_EQ(trials[1].calibration, MakeTrial("", "", "").calibration);
    }
    EXPECT_EQ(east->Trials({"", "ada"}).size(), 1u);
    const std::optional<Subject> ada = east->FindSubject("S-2");
    ASSERT_TRUE(ada);
    EXPECT_EQ(ada->massKg, 61.5);
    EXPECT_EQ(ada->birthYear, 1980);

    // footctl lists them with their stations.
    test::TempDir third;
    const test::CommandResult listed =
        test::RunCommand(test::ShellQuote(test::kFootctl) + " trials --json --data-root " + test::ShellQuote(third.path().string()) +
                         " --catalogue " + test::ShellQuote(server.Url()) + " --catalogue-password-file " +
                         test::ShellQuote(server.passwordFile.string()));
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("\"recording\":\"recording_2026_12_30_11_00_00_000.mp4\",\"subject\":\"S-2\""), std::string::npos)
        << listed.output;
    EXPECT_NE(listed.output.find("\"station\":\"west\""), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("\"station\":\"east\",\"durationS\":30"), std::string::npos) << listed.output;
}

TEST_F(PostgresCatalogueTest, ASubjectAddedByTwoStationsAtOnceIsOneSubject) {
    auto one = Direct();
    auto two = Direct();
    constexpr int kSubjects = 25;
    std::barrier together(2);
    std::vector<std::string> errors;
    std::mutex mutex;
    auto station = [&](PostgresCatalogue* c, const std::string& name) {
        for (int i = 0; i < kSubjects; ++i) {
            together.arrive_and_wait();  // both add subject i at the same moment
            const std::string e =
                c->BeginTrial(MakeTrial("recording_" + name + "_" + std::to_string(i) + ".mp4", "NEW-" + std::to_string(i), name));
            std::lock_guard lock(mutex);
            if (!e.empty()) errors.push_back(e);
        }
    };
    std::thread a(station, one.get(), "a"), b(station, two.get(), "b");
    a.join();
    b.join();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(one->Subjects().size(), static_cast<std::size_t>(kSubjects));
    EXPECT_EQ(one->Trials().size(), static_cast<std::size_t>(2 * kSubjects));
    EXPECT_EQ(one->Trials({"NEW-7", ""}).size(), 2u);
}

TEST_F(PostgresCatalogueTest, ATrialRecordedWhileTheServerIsStoppedReachesItOnceAfterItStarts) {
    test::TempDir root;
    const std::string recording = "recording_2026_12_30_12_00_00_000.mp4";
    ASSERT_TRUE(server.Stop()) << server.error;
    {
        auto station = Station(root.path(), "east");
        ASSERT_TRUE(station);
        EXPECT_EQ(station->BeginTrial(MakeTrial(recording, "S-9", "east")), "") << "the station records on";
        EXPECT_EQ(station->CompleteTrial(recording, 20.0), "");
        EXPECT_FALSE(station->Drain(20s));
        EXPECT_EQ(station->Waiting(), 2u);
        EXPECT_EQ(station->TrialState(recording), TrialWriteState::Waiting);
        EXPECT_NE(station->Problem().find("the catalogue server cannot be reached"), std::string::npos) << station->Problem();
        // A read while the server is away is an error, never an empty list taken for all.
        EXPECT_TRUE(station->Trials().empty());
        EXPECT_NE(station->ReadError(), "");
    }  // the station stops: the changes stay in its queue file

    ASSERT_TRUE(server.StartAgain()) << server.error;
    {
        auto station = Station(root.path(), "east");
        ASSERT_TRUE(station->Drain(20s)) << station->Problem();
        EXPECT_EQ(station->TrialState(recording), TrialWriteState::Written);
    }
    auto direct = Direct();
    const std::vector<Trial> trials = direct->Trials();
    ASSERT_EQ(trials.size(), 1u);
    EXPECT_EQ(trials[0].durationS, 20.0);
    EXPECT_EQ(trials[0].station, "east");

    // A change sent again (its commit's answer lost with the connection) is applied once.
    CatalogueChange again;
    again.kind = CatalogueChange::Kind::BeginTrial;
    again.origin = "0123456789abcdef";
    again.seq = 7;
    again.trial = MakeTrial("recording_2026_12_30_13_00_00_000.mp4", "S-9", "east");
    EXPECT_EQ(direct->Apply(again).outcome, ApplyOutcome::Applied);
    EXPECT_EQ(direct->Apply(again).outcome, ApplyOutcome::Applied);
    EXPECT_EQ(direct->Trials().size(), 2u);
    // The same trial under another number is a second trial, which the server refuses.
    again.seq = 8;
    EXPECT_EQ(direct->Apply(again).outcome, ApplyOutcome::Refused);
}

TEST_F(PostgresCatalogueTest, TheStationConnectsOnlyWithoutAPasswordInSightAndWithTlsWhenAsked) {
    EXPECT_NE(PostgresCatalogue::CheckUrl("postgresql://station:secret@127.0.0.1:5432/clinic").find("holds a password"),
              std::string::npos);
    EXPECT_NE(PostgresCatalogue::CheckUrl("postgresql://station@127.0.0.1/clinic?password=secret").find("holds a password"),
              std::string::npos);
    EXPECT_NE(PostgresCatalogue::CheckUrl("host=127.0.0.1 dbname=clinic"), "");
    EXPECT_EQ(PostgresCatalogue::CheckUrl(server.Url()), "");

    CatalogueSettings open = Settings("east");
    ASSERT_EQ(CheckCatalogueSettings(open), "");
    ASSERT_EQ(::chmod(server.passwordFile.c_str(), 0640), 0);
    EXPECT_NE(CheckCatalogueSettings(open).find("can be read by others"), std::string::npos);
    ASSERT_EQ(::chmod(server.passwordFile.c_str(), 0600), 0);
    open.passwordFile = server.dir / "absent.pw";
    EXPECT_NE(CheckCatalogueSettings(open).find("cannot be read"), std::string::npos);

    // This server offers no TLS: sslmode=require refuses it, the default takes it without.
    PostgresCatalogue tls({server.Url() + "?sslmode=require", server.password});
    EXPECT_FALSE(tls.ok());
    EXPECT_NE(tls.error().find("SSL"), std::string::npos) << tls.error();
    PostgresCatalogue plain({server.Url(), server.password});
    EXPECT_TRUE(plain.ok()) << plain.error();
    // The password is in no message.
    PostgresCatalogue wrong({server.Url(), "not-" + server.password});
    EXPECT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().rfind("the catalogue server refuses the password: " + server.Url(), 0), 0u) << wrong.error();
    EXPECT_NE(wrong.error().find("password authentication failed"), std::string::npos) << wrong.error();
    EXPECT_EQ(wrong.error().find(server.password), std::string::npos);
}

TEST(PostgresCatalogueTls, AServerThatOffersTlsIsReachedOverIt) {
    test::PostgresServer server;
    server.tls = true;
    ASSERT_TRUE(server.Start()) << server.error;
    for (const std::string mode : {"", "?sslmode=require"}) {
        SCOPED_TRACE(mode);
        PostgresCatalogue c({server.Url() + mode, server.password});
        ASSERT_TRUE(c.ok()) << c.error();
        EXPECT_TRUE(c.UsesTls()) << "the default (prefer) takes the TLS offered";
        EXPECT_EQ(c.SaveSubject({"T-" + std::to_string(mode.size()), "", {}, "", {}, {}}), "");
    }
}

}  // namespace
}  // namespace footstation
