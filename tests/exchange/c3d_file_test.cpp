// The C3D file as the writer writes it and the reader reads it: parameters of every type, analog
// samples, files longer than a 16-bit frame count, and damaged files refused with the reason.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "exchange/c3d_file.h"
#include "exchange/force_platform.h"
#include "support/test_support.h"

namespace footstation {
namespace {

C3dFile TwoChannels(std::size_t frames) {
    C3dFile f;
    f.frames = frames;
    f.pointRate = 50.0;
    f.analogChannels = 2;
    for (std::size_t i = 0; i < frames; ++i) {
        f.analog.push_back(static_cast<float>(i) * 0.5f);
        f.analog.push_back(-static_cast<float>(i % 1000) - 0.25f);
    }
    f.Set("ANALOG", C3dParameter::Strings("LABELS", {"A", "LONGER"}));
    f.Set("SUBJECTS", C3dParameter::Strings("NAMES", {"P-017"}));
    f.Set("FORCE_PLATFORM", C3dParameter::Floats("CORNERS", {1.5, -2.25, 0, 1e6}, {2, 2}));
    f.Set("FORCE_PLATFORM", C3dParameter::Ints("TYPE", {3, -3}));
    f.Set("POINT", C3dParameter::Text("UNITS", "mm"));
    return f;
}

TEST(C3dFile, WhatIsWrittenReadsBack) {
    // None; 3 frames; 70 000 frames, more than the header's and POINT:FRAMES' 16 bits hold.
    for (const std::size_t frames : {std::size_t{0}, std::size_t{3}, std::size_t{70000}}) {
        const C3dFile written = TwoChannels(frames);
        const std::string bytes = WriteC3d(written);
        ASSERT_EQ(bytes.size() % 512, 0u);
        ASSERT_EQ(static_cast<unsigned char>(bytes[1]), 0x50);
        const C3dRead read = ReadC3d(bytes);
        ASSERT_TRUE(read.file) << read.error;
        const C3dFile& f = *read.file;
        EXPECT_EQ(f.frames, frames);
        EXPECT_EQ(f.analogChannels, 2u);
        EXPECT_EQ(f.analogPerFrame, 1u);
        EXPECT_EQ(f.pointRate, 50.0);
        EXPECT_EQ(f.analog, written.analog);
        EXPECT_EQ(f.Strings("ANALOG", "LABELS"), (std::vector<std::string>{"A", "LONGER"}));
        EXPECT_EQ(f.Strings("subjects", "names"), (std::vector<std::string>{"P-017"}));
        EXPECT_EQ(f.Numbers("FORCE_PLATFORM", "CORNERS"), (std::vector<double>{1.5, -2.25, 0, 1e6}));
        EXPECT_EQ(f.Find("FORCE_PLATFORM", "CORNERS")->dims, (std::vector<int>{2, 2}));
        EXPECT_EQ(f.Numbers("FORCE_PLATFORM", "TYPE"), (std::vector<double>{3, -3}));
        EXPECT_EQ(f.Strings("POINT", "UNITS"), (std::vector<std::string>{"mm"}));
        EXPECT_EQ(f.Number("POINT", "FRAMES"), frames <= 32767 ? static_cast<double>(frames) : -1.0);
    }
}

TEST(C3dFile, DamagedFilesAreRefusedWithTheReason) {
    const std::string good = WriteC3d(TwoChannels(10));
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    std::string badKey = good;
    badKey[1] = 0x51;
    std::string badProcessor = good;
    badProcessor[512 + 3] = 99;
    std::string cutData = good.substr(0, good.size() - 512);  // the frames' last block is gone
    std::string cutParameter = good.substr(0, 512 + 40);
    for (const Case& c : {Case{"short", good.substr(0, 100), "shorter than its 512-byte header"},
                          Case{"key", badKey, "not 0x50"},
                          Case{"processor", badProcessor, "unknown processor type 99"},
                          Case{"frames", cutData, "says 10 frames and holds"},
                          Case{"parameter", cutParameter, "cut off"}}) {
        const C3dRead read = ReadC3d(c.bytes);
        EXPECT_FALSE(read.file) << c.what;
        EXPECT_NE(read.error.find(c.says), std::string::npos) << c.what << ": " << read.error;
    }
}

TEST(C3dFile, ReadsAnotherWritersForcePlatforms) {
    // Written by ezc3d (tests/fixtures/README.md): two type-2 platforms in the z-down frame, a 3D
    // point before the analog samples, two analog samples a frame at 200 Hz, ORIGIN offsets and
    // horizontal forces that the moments account for.
    const std::string bytes = test::ReadFile(std::filesystem::path(FOOTSTATION_FIXTURES_DIR) / "c3d/two_platforms_type2.c3d");
    const C3dRead read = ReadC3d(bytes);
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_EQ(read.file->frames, 50u);
    EXPECT_EQ(read.file->points, 1u);
    EXPECT_EQ(read.file->analogPerFrame, 2u);
    const ForcePlatformsRead platforms = ReadForcePlatforms(*read.file);
    ASSERT_EQ(platforms.platforms.size(), 2u) << platforms.error;
    EXPECT_EQ(platforms.rateHz, 200.0);
    for (int p = 0; p < 2; ++p) {
        const PlatformSamples& s = platforms.platforms[static_cast<std::size_t>(p)];
        EXPECT_EQ(s.type, 2);
        EXPECT_NEAR(s.centre.x, p == 0 ? -0.25 : 0.25, 1e-9);
        ASSERT_EQ(s.cop.size(), 100u);
        for (std::size_t k = 0; k < 100; ++k) {
            const double t = static_cast<double>(k) / 200.0, w = 2 * 3.14159265358979323846 * t;
            const double fz = p == 0 ? 300 + 20 * std::sin(w) : 250 - 15 * std::cos(w);
            const double cx = (p == 0 ? 10 : -12) * std::sin(w) + (p == 0 ? 5 : -3);
            const double cy = (p == 0 ? 20 : 25) * std::cos(w) - 7;
            // The platform's y is the lab's −y, its z points down.
            EXPECT_NEAR(s.force[k].z, -fz, 1e-3) << k;
            EXPECT_NEAR(s.cop[k].x, s.centre.x + cx / 1000, 1e-6) << k;
            EXPECT_NEAR(s.cop[k].y, -cy / 1000, 1e-6) << k;
        }
    }
}

TEST(C3dFile, TypeFourPlatformsGoThroughTheirCalibrationMatrix) {
    // One platform, 400 × 600 mm about the origin, z up; its six channels raw.
    C3dFile f;
    f.frames = 2;
    f.pointRate = 100;
    f.analogChannels = 6;
    f.analog = {0, 0, 150, 600, -900, 0, 0, 0, 100, 0, 0, 0};
    f.Set("FORCE_PLATFORM", C3dParameter::Ints("USED", {1}));
    f.Set("FORCE_PLATFORM", C3dParameter::Ints("TYPE", {4}));
    f.Set("FORCE_PLATFORM", C3dParameter::Floats("CORNERS", {200, 300, 0, -200, 300, 0, -200, -300, 0, 200, -300, 0}, {3, 4, 1}));
    f.Set("FORCE_PLATFORM", C3dParameter::Floats("ORIGIN", {0, 0, -20}, {3, 1}));
    f.Set("FORCE_PLATFORM", C3dParameter::Ints("CHANNEL", {1, 2, 3, 4, 5, 6}, {6, 1}));
    // FZ = 2 × its channel, MX = its channel + 0.01 × FZ's: stored column after column.
    std::vector<double> m(36, 0.0);
    for (int i = 0; i < 6; ++i) m[static_cast<std::size_t>(i * 6 + i)] = 1;
    m[2 * 6 + 2] = 2;
    m[2 * 6 + 3] = 0.01;
    f.Set("FORCE_PLATFORM", C3dParameter::Floats("CAL_MATRIX", m, {6, 6, 1}));
    const C3dRead read = ReadC3d(WriteC3d(f));
    ASSERT_TRUE(read.file) << read.error;
    const ForcePlatformsRead p = ReadForcePlatforms(*read.file);
    ASSERT_EQ(p.platforms.size(), 1u) << p.error;
    EXPECT_DOUBLE_EQ(p.platforms[0].force[0].z, 300.0);
    EXPECT_NEAR(p.platforms[0].cop[0].x, 0.003, 1e-9);     // −MY / FZ, mm → m
    EXPECT_NEAR(p.platforms[0].cop[0].y, 0.002005, 1e-9);  // MX / FZ
    EXPECT_NEAR(p.platforms[0].cop[1].x, 0.0, 1e-12);
    // Without the matrix a type-4 platform is refused.
    f.groups.back().parameters.pop_back();
    const ForcePlatformsRead refused = ReadForcePlatforms(*ReadC3d(WriteC3d(f)).file);
    EXPECT_NE(refused.error.find("type 4 and the file has no CAL_MATRIX"), std::string::npos) << refused.error;
}

}  // namespace
}  // namespace footstation
