// The rules every front shares: starting a recording, a plate's silence, the installation table.

#include <gtest/gtest.h>

#include "station/installation.h"
#include "station/record_start.h"

namespace footstation {
namespace {

// A silent plate does not forbid recording, it asks for a decision. The question is for someone
// who can answer it; the refusal is for a command line, where nobody may be there to ask.
TEST(RecordStart, StartsWithBothPlatesAndAsksNamingTheSilentOnes) {
    struct Case {
        bool leftSilent, rightSilent;
        RecordStart verdict;
        const char* question;
        const char* silent;
    };
    // The first flag is the left plate, the second the right. With both silent the wording turns
    // to the plural and names no side, so the texts are compared whole.
    const Case cases[] = {
        {false, false, RecordStart::Start, "", ""},
        {false, true, RecordStart::Ask,
         "No data from the right plate: its samples would keep the last values. Record anyway?", "right plate"},
        {true, false, RecordStart::Ask,
         "No data from the left plate: its samples would keep the last values. Record anyway?", "left plate"},
        {true, true, RecordStart::Ask, "No data from the plates: their samples would keep the last values. Record anyway?",
         "plates"},
    };
    for (const Case& c : cases) {
        const RecordStartCheck check = CheckRecordStart(c.leftSilent, c.rightSilent);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.question, c.question);
        EXPECT_EQ(check.silent, c.silent);
        // The refusal must name the same plates as the question and the option that lets the
        // recording start all the same.
        if (c.verdict == RecordStart::Ask) {
            EXPECT_NE(check.refusal.find(std::string("no data from the ") + c.silent), std::string::npos) << check.refusal;
            EXPECT_NE(check.refusal.find("--allow-silent-plate"), std::string::npos);
        }
    }
}

// The limit itself counts as silence: 0.5 s is silent, 0.48 s is not. Counted in fixed steps it is
// 0.5 / 0.02 = 25, so 24 steps pass and 25 do not, and both ways of asking agree.
TEST(PlateSilence, OneTimeInSecondsAndInFixedSteps) {
    const PlateSilence rule;  // the installation's default
    EXPECT_DOUBLE_EQ(rule.seconds, 0.5);
    // A negative age stands for a plate that has sent no sample so far, which counts as silent
    // however small the number.
    EXPECT_TRUE(rule.Silent(-1.0));  // nothing yet
    EXPECT_FALSE(rule.Silent(0.48));
    EXPECT_TRUE(rule.Silent(0.5));
    EXPECT_EQ(rule.Steps(0.02), 25u);
    EXPECT_FALSE(rule.SilentSteps(24, 0.02));
    EXPECT_TRUE(rule.SilentSteps(25, 0.02));
    const PlateSilence second{1.0};
    EXPECT_EQ(second.Steps(0.02), 50u);
    EXPECT_FALSE(second.Silent(0.9));
}

TEST(InstallationOptions, OneDefaultAndOneHelpPerSettingAndTheirValuesChecked) {
    const Installation d;
    EXPECT_EQ(d.rightPlatePort, 1012);
    EXPECT_EQ(InstallationOptionHelp(*FindInstallationOption("right-port")), "UDP port of the right-foot plate (default 1012).");
    EXPECT_NE(InstallationUsage({"right-port"}).find("--right-port PORT"), std::string::npos);
    // Every setting's default reads back as its own default.
    for (const InstallationOption& o : InstallationOptions()) {
        if (o.name.find("sender") != std::string_view::npos || o.name == "camera") continue;  // none by default
        Installation i;
        // The default goes out as text and back in through the same reader that takes the user's
        // values, so a default its own check would refuse is caught here. Comparing texts works
        // for every setting, whatever the type of its field.
        EXPECT_EQ(ReadInstallationOption(o.name, o.defaultText(d), i), std::nullopt) << o.name;
        EXPECT_EQ(o.defaultText(i), o.defaultText(d)) << o.name;
    }
    struct Case {
        const char* name;
        const char* value;
        const char* error;  // empty: taken
    };
    // An error names the option, says what it takes and quotes the refused text. The refused
    // values each break one rule: 70000 is above 65535, 12x has a character left over, a host name
    // is not an IPv4 address, and 0.2:0.05 has its ends the wrong way round. A silence of 0 is
    // below the least allowed, two fixed steps of 0.02 s.
    const Case cases[] = {
        {"right-port", "2012", ""},
        {"right-port", "70000", "--right-port takes a UDP port 0..65535, not \"70000\""},
        {"right-port", "12x", "--right-port takes a UDP port 0..65535, not \"12x\""},
        {"left-bind", "127.0.0.1", ""},
        {"left-bind", "localhost", "--left-bind takes an IPv4 address, not \"localhost\""},
        {"left-sender", "10.0.0.2:4001", ""},
        {"left-sender", "10.0.0", "--left-sender takes ADDRESS or ADDRESS:PORT, not \"10.0.0\""},
        {"accept", "127.0.0.0/8, 10.0.0.0/8", ""},
        {"accept", "nowhere", "--accept takes comma-separated networks in CIDR form (192.168.0.0/16), not \"nowhere\""},
        {"plate-size", "20x40", ""},
        {"plate-size", "20", "--plate-size takes WIDTHxLENGTH in cm (each above 0, at most 1000), not \"20\""},
        {"plate-silence", "1", ""},
        {"plate-silence", "0", "--plate-silence takes a number of seconds from 0.04 (two fixed steps) to 60, not \"0\""},
        {"data-root", "", "--data-root takes a folder, not \"\""},
        {"left-factor-range", "0.05:0.2", ""},
        {"right-factor-range", "0.2:0.05", "--right-factor-range takes MIN:MAX kg per unit, 0 < MIN < MAX, not \"0.2:0.05\""},
        {"right-factor-range", "0.05", "--right-factor-range takes MIN:MAX kg per unit, 0 < MIN < MAX, not \"0.05\""},
    };
    for (const Case& c : cases) {
        // A new installation for each case, so that no value taken earlier can affect the next.
        Installation i;
        const auto error = ReadInstallationOption(c.name, c.value, i);
        // No error is compared as an empty text, so taken and refused values share one check.
        EXPECT_EQ(error.value_or(""), c.error) << c.name << " " << c.value;
    }
    // One installation takes several options in turn here, each changing its own setting. The
    // table above showed which texts are taken; this shows the values that they store.
    Installation i;
    ASSERT_EQ(ReadInstallationOption("accept", "127.0.0.0/8, 10.0.0.0/8", i), std::nullopt);
    // The list is split at the commas and the blank after a comma is dropped.
    EXPECT_EQ(i.acceptedSenders, (std::vector<std::string>{"127.0.0.0/8", "10.0.0.0/8"}));
    ASSERT_EQ(ReadInstallationOption("plate-silence", "1", i), std::nullopt);
    EXPECT_DOUBLE_EQ(i.plateSilence.seconds, 1.0);
    // A plate's factor range reaches the calibration limits, the other plate keeps the default.
    ASSERT_EQ(ReadInstallationOption("left-factor-range", "0.05:0.2", i), std::nullopt);
    EXPECT_EQ(i.Calibration().leftRange, (PlateFactorRange{0.05, 0.2}));
    EXPECT_EQ(i.Calibration().rightRange, PlateFactorRange{});
}

// An empty dataRoot means that none was chosen. The platform's folder is worked out when asked for
// and not written into the setting, so a chosen folder can still be told from the default.
TEST(InstallationOptions, TheDefaultDataRootIsThePlatformsWithoutTouchingTheSetting) {
    const Installation d;
    EXPECT_TRUE(d.dataRoot.empty());
    EXPECT_EQ(d.DataRootOrPlatforms(), PlatformDataRoot());
    EXPECT_FALSE(PlatformDataRoot().empty());
}

}  // namespace
}  // namespace footstation
