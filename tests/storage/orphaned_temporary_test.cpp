#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "storage/new_file.h"
#include "support/test_support.h"

namespace footstation {
namespace {

namespace stdfs = std::filesystem;

TEST(OrphanedTemporaryFiles, OnlyTheStationsOwnOlderThanTheProcessAreRemoved) {
    test::TempDir dir;
    const auto before = ProcessStartFileTime();
    const auto old = before - std::chrono::hours(1);
    struct Case {
        std::string name;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {".recording_2024_03_07_10_11_12_123.mp4.txt.4242-0.tmp", true, true},
        {".rec.mp4.txt.1-17.tmp", true, true},
        {".rec.mp4.txt.4242-0.tmp.new", true, false},       // not the pattern
        {".rec.mp4.txt.4242.tmp", true, false},             // no counter
        {".4242-0.tmp", true, false},                       // no name of its own
        {"rec.mp4.txt.4242-0.tmp", true, false},            // not hidden
        {".rec.mp4.txt.4242-x.tmp", true, false},           // not digits
        {"recording_2024_03_07_10_11_12_123.mp4.txt", true, false},  // a recording
        {".rec.mp4.txt.99-1.tmp", false, false},            // newer than the process: a write in progress
    };
    for (const Case& c : cases) {
        std::ofstream(dir.path() / c.name) << "{\"zuoList\":[";
        if (c.old) stdfs::last_write_time(dir.path() / c.name, old);
    }
    // A folder and a link named like a temporary file are not files of ours.
    stdfs::create_directory(dir.path() / ".dir.txt.1-1.tmp");
    std::error_code folderTime;  // Wine does not set a folder's time; the folder is then new, and kept all the same
    stdfs::last_write_time(dir.path() / ".dir.txt.1-1.tmp", old, folderTime);
#ifndef _WIN32
    stdfs::create_symlink(dir.path() / cases[7].name, dir.path() / ".link.txt.1-1.tmp");
#endif
    EXPECT_EQ(RemoveOrphanedTemporaryFiles(dir.path(), before), 2u);
    for (const Case& c : cases) EXPECT_EQ(stdfs::exists(dir.path() / c.name), !c.removed) << c.name;
    EXPECT_TRUE(stdfs::is_directory(dir.path() / ".dir.txt.1-1.tmp"));
#ifndef _WIN32
    EXPECT_TRUE(stdfs::is_symlink(dir.path() / ".link.txt.1-1.tmp"));
#endif
    EXPECT_EQ(RemoveOrphanedTemporaryFiles(dir.path() / "missing", before), 0u);
}

}  // namespace
}  // namespace footstation
