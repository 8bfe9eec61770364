// Why a new file could not be written, as the operator must read it: a read-only medium, a
// missing folder and a full disk each as what they are. The read-only and the full medium are
// small memory file systems that the test mounts in a mount namespace of its own: it runs itself
// again inside one (unshare), where it may mount without touching the machine's file systems.

#include <gtest/gtest.h>

#include <cstdlib>

#include "storage/new_file.h"
#include "support/run_command.h"
#include "support/test_support.h"

#ifdef __linux__
#include <unistd.h>

namespace footstation {
namespace {

constexpr const char* kInside = "FOOTSTATION_TEST_MOUNTS";  // "<read-only folder>:<full folder>"

void CheckReasons(const std::filesystem::path& readOnly, const std::filesystem::path& full) {
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::size_t bytes;
        NewFileStatus status;
        const char* reason;
    };
    test::TempDir dir;
    const Case cases[] = {
        {"a read-only medium", readOnly / "a.txt", 10, NewFileStatus::NotWritable,
         "was not saved: it cannot be written there (a read-only medium, or no permission) (Read-only file system)"},
        {"a folder missing on a read-only medium", readOnly / "yalidian" / "a.txt", 10, NewFileStatus::NotWritable,
         "was not saved: it cannot be written there (a read-only medium, or no permission) (the folder"},
        {"a missing folder", dir.path() / "yalidian" / "a.txt", 10, NewFileStatus::FolderMissing,
         "was not saved: its folder is missing (the folder"},
        {"a full disk", full / "a.txt", 1 << 20, NewFileStatus::DiskFull, "was not saved: the disk is full (No space left on device)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NewFileResult r = CreateNewFile(c.path, std::string(c.bytes, 'x'));
        EXPECT_EQ(r.status, c.status) << r.error;
        // The station's words (platform/file_error.h), after the path, then what the system said.
        EXPECT_EQ(r.error.rfind(c.path.string() + " " + c.reason, 0), 0u) << r.error;
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
    EXPECT_NE(CreateNewFile(readOnly / "yalidian" / "a.txt", "x").error.find("is on a read-only file system"), std::string::npos);
    // Nothing of the failed write is left on the full disk.
    EXPECT_TRUE(std::filesystem::is_empty(full));
}

TEST(NewFileReasons, AReadOnlyMediumAMissingFolderAndAFullDiskAreEachReportedAsWhatTheyAre) {
    if (const char* inside = std::getenv(kInside)) {
        const std::string both = inside;
        const auto colon = both.find(':');
        CheckReasons(both.substr(0, colon), both.substr(colon + 1));
        return;
    }
    test::TempDir dir;
    const std::string ro = (dir.path() / "ro").string(), full = (dir.path() / "full").string();
    std::filesystem::create_directory(ro);
    std::filesystem::create_directory(full);
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string script = "mount -t tmpfs -o size=64k tmpfs " + test::ShellQuote(ro) + " && mount -o remount,ro " +
                               test::ShellQuote(ro) + " && mount -t tmpfs -o size=64k tmpfs " + test::ShellQuote(full) +
                               " && " + kInside + "=" + test::ShellQuote(ro + ":" + full) + " exec " + test::ShellQuote(self) +
                               " --gtest_filter=NewFileReasons.*";
    const test::CommandResult r = test::RunCommand("unshare -rm sh -c " + test::ShellQuote(script) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace footstation
#endif
