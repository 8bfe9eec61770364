/*
 * Checks where recordings and their data files are placed, and that saving never overwrites a file
 * that already exists. The tests run from the bottom up: how the data root is resolved and a
 * recording named, how one file is created, and how SaveDataFile turns a taken name or a missing
 * folder into another place. Data root and platform folders are set through static StorageLayout
 * calls, so later steps of a test build on the settings and files left by earlier ones.
 */
#include "storage/storage_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "storage/data_file_store.h"
#include "storage/new_file.h"
#include "recordings/utility.h"
#include "support/storage_scope.h"
#include "support/test_support.h"

namespace footstation {
namespace {

namespace stdfs = std::filesystem;

TEST(Utility, NamesRecordingsFromTheLocalTimeInTheVideoFolder) {
    test::StorageScope storage;
    RecordingSession session;
    // The session keeps only a pointer to the clock, so the storage scope is declared first and
    // outlives it.
    session.clock = &storage.clock;
    EXPECT_EQ(Utility::GetPath(session, ".mp4"), (storage.Root() / "video").generic_string() + "/recording_2024_03_07_10_11_12_123.mp4");
    EXPECT_EQ(session.baseName, "recording_2024_03_07_10_11_12_123.mp4");
    // Both extensions stay in the data file's name.
    EXPECT_EQ(StorageLayout::DataFilePath(session.baseName), storage.Root() / "yalidian" / "recording_2024_03_07_10_11_12_123.mp4.txt");

    // Every call replaces the name; zero padding everywhere; an empty extension for animated JPG.
    storage.clock.Set({2031, 12, 31, 23, 59, 59, 999});
    // Two milliseconds past 23:59:59.999 on 31 December 2031 carries through every field, giving
    // 2032_01_01_00_00_00_001.
    storage.clock.AdvanceMs(2);
    EXPECT_EQ(Utility::GetPath(session, ""), (storage.Root() / "video").generic_string() + "/recording_2032_01_01_00_00_00_001");
    EXPECT_EQ(session.baseName, "recording_2032_01_01_00_00_00_001");

    // A changed data-root setting takes effect at the next name.
    test::TempDir other;
    // The clock stands still here, so the time part of the name repeats and only the folder
    // differs.
    StorageLayout::SetDataRootSetting(other.path());
    EXPECT_EQ(Utility::GetPath(session, ".mp4"), (other.path() / "video").generic_string() + "/recording_2032_01_01_00_00_00_001.mp4");
}

TEST(StorageLayout, DataRootIsTheSettingOrThePlatformsFolder) {
    test::StorageScope storage;
    EXPECT_EQ(StorageLayout::DataRoot(), storage.Root());
    EXPECT_EQ(StorageLayout::VideoFolder(), storage.Root() / "video");
    EXPECT_EQ(StorageLayout::DataFolder(), storage.Root() / "yalidian");
    // An empty setting counts as no setting, so the root falls back to a platform folder: assets
    // on Windows, the persistent data folder elsewhere.
    StorageLayout::SetDataRootSetting({});
#ifdef _WIN32
    EXPECT_EQ(StorageLayout::DataRoot(), storage.dir.path() / "assets");
#else
    EXPECT_EQ(StorageLayout::DataRoot(), storage.Persistent());
#endif
    // With the setting already cleared, this leaves no root at all. The data file path must then
    // be empty too, not a relative path that would land in the working directory.
    StorageLayout::SetPlatformFolders({});
    EXPECT_TRUE(StorageLayout::DataRoot().empty());
    EXPECT_TRUE(StorageLayout::DataFilePath("recording_x.mp4").empty());
}

#ifndef _WIN32
// The per-user data folder follows the XDG base directory rules.
TEST(PlatformFolders, PersistentDataFolderFollowsXdg) {
    struct Saved {
        const char* name;
        // Empty when the variable was not set, which is different from being set to an empty
        // string; the restore below needs the distinction.
        std::optional<std::string> value;
    };
    Saved saved[] = {{"XDG_DATA_HOME", {}}, {"HOME", {}}};
    // The value is copied into a string because a later setenv may invalidate the pointer getenv
    // returned.
    for (Saved& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v;

    setenv("HOME", "/home/clinic", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(DefaultPlatformFolders().persistentDataFolder, stdfs::path("/data/xdg/footstation"));
    // A relative value is treated as if the variable were unset, so the path is built from HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(DefaultPlatformFolders().persistentDataFolder, stdfs::path("/home/clinic/.local/share/footstation"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultPlatformFolders().persistentDataFolder, stdfs::path("/home/clinic/.local/share/footstation"));
    EXPECT_TRUE(DefaultPlatformFolders().assetsFolder.empty());

    // The environment belongs to the whole process, so it is put back for later tests. The checks
    // above are EXPECTs, which do not return on failure; an ASSERT there could skip this loop.
    for (const Saved& s : saved) {
        if (s.value)
            setenv(s.name, s.value->c_str(), 1);
        else
            unsetenv(s.name);
    }
}
#endif

// Sorted because directory iteration has no defined order. Dot files are listed as well, so a
// leftover hidden temporary file would show up in the comparisons.
std::vector<std::string> FileNames(const stdfs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(NewFile, CreatesOnceAndNeverReplaces) {
    test::TempDir dir;
    const stdfs::path file = dir.path() / "a.txt";
    ASSERT_TRUE(CreateNewFile(file, "first\n").ok());
    EXPECT_EQ(test::ReadFile(file), "first\n");
    const NewFileResult again = CreateNewFile(file, "second\n");
    EXPECT_EQ(again.status, NewFileStatus::Exists);
    EXPECT_NE(again.error.find(file.string()), std::string::npos) << again.error;
    EXPECT_EQ(test::ReadFile(file), "first\n");
    EXPECT_EQ(CreateNewFile(dir.path() / "missing" / "b.txt", "x").status, NewFileStatus::FolderMissing);
    // An empty path is reported like a missing folder.
    EXPECT_EQ(CreateNewFile({}, "x").status, NewFileStatus::FolderMissing);
    // No temporary file is left behind, whatever happened.
    EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(NewFile, RacingWritersNeverMixOrReplace) {
    test::TempDir dir;
    const stdfs::path file = dir.path() / "race.txt";
    // One megabyte of a single letter each, so content mixed from both writers or cut short would
    // equal neither string.
    const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    NewFileResult ra, rb;
    std::thread ta([&] { ra = CreateNewFile(file, a); });
    std::thread tb([&] { rb = CreateNewFile(file, b); });
    ta.join();
    tb.join();
    // Exactly one writer may succeed; both succeeding or both failing makes the two values equal.
    EXPECT_NE(ra.ok(), rb.ok());
    EXPECT_EQ(test::ReadFile(file), ra.ok() ? a : b);
    EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"race.txt"});
}

TEST(DataFileStore, KeepsAnExistingFileAndFindsAFreeNameOrAnotherFolder) {
    test::StorageScope storage;
    const stdfs::path own = storage.Root() / "yalidian" / "rec.mp4.txt";

    DataFileSave save = SaveDataFile("rec.mp4", "one");
    EXPECT_EQ(save.outcome, DataFileSaveOutcome::Saved);
    EXPECT_EQ(save.path, own);
    EXPECT_TRUE(save.error.empty());

    // The name is taken by "one", so the number goes before the extension: rec.mp4-2.txt, then
    // rec.mp4-3.txt for the next save. The text is saved, yet error is still filled, naming both
    // the taken path and the one used.
    save = SaveDataFile("rec.mp4", "two");
    EXPECT_EQ(save.outcome, DataFileSaveOutcome::SavedElsewhere);
    EXPECT_EQ(save.path, storage.Root() / "yalidian" / "rec.mp4-2.txt");
    EXPECT_NE(save.error.find(own.string()), std::string::npos) << save.error;
    EXPECT_NE(save.error.find(save.path.string()), std::string::npos) << save.error;
    EXPECT_EQ(test::ReadFile(own), "one");
    EXPECT_EQ(SaveDataFile("rec.mp4", "three").path, storage.Root() / "yalidian" / "rec.mp4-3.txt");
    // Without other places a taken name writes nothing.
    EXPECT_EQ(SaveDataFile("rec.mp4", "four", false).outcome, DataFileSaveOutcome::NotSaved);

    // The data folder is gone: the persistent data folder takes the file.
    stdfs::remove_all(storage.Root() / "yalidian");
    // The fallback folder holds no rec.mp4.txt yet, so the file keeps its plain name there.
    save = SaveDataFile("rec.mp4", "five");
    EXPECT_EQ(save.outcome, DataFileSaveOutcome::SavedElsewhere);
    EXPECT_EQ(save.path, storage.Persistent() / "yalidian" / "rec.mp4.txt");
    EXPECT_EQ(test::ReadFile(save.path), "five");

    // Where the persistent data folder is the data root, the data folder is simply made again.
    StorageLayout::SetDataRootSetting(storage.Persistent());
    // Also removes the "five" saved above, which would otherwise hold the name and push "six" to a
    // numbered one.
    stdfs::remove_all(storage.Persistent() / "yalidian");
    save = SaveDataFile("rec.mp4", "six");
    EXPECT_EQ(save.outcome, DataFileSaveOutcome::Saved);
    EXPECT_EQ(test::ReadFile(storage.Persistent() / "yalidian" / "rec.mp4.txt"), "six");

    // No data root and no persistent data folder: nothing can be saved, and the message says so.
    StorageLayout::SetPlatformFolders({});
    // The setting still points at the persistent folder from the previous step, so clearing the
    // platform folders alone would leave a usable root.
    StorageLayout::SetDataRootSetting({});
    save = SaveDataFile("rec.mp4", "seven");
    EXPECT_EQ(save.outcome, DataFileSaveOutcome::NotSaved);
    EXPECT_NE(save.error.find("not saved"), std::string::npos) << save.error;
}

}  // namespace
}  // namespace footstation
