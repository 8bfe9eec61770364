// The recordings list and the two deletions on real files in a temporary data root.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "core/frame_loop.h"
#include "core/log.h"
#include "measure/weighing_scale_capture_ui.h"
#include "view/headless_review_scene.h"
#include "recordings/all_delete_panel.h"
#include "recordings/delete_panel.h"
#include "storage/storage_layout.h"
#include "recordings/video_list_panel.h"
#include "recordings/recording_row.h"
#include "storage/data_file.h"
#include "support/storage_scope.h"

namespace footstation {
namespace {

namespace fsys = std::filesystem;

// Makes the parent folders first, because an ofstream creates a file but no folder. A test can
// therefore name a file such as misc/notes.txt before misc exists.
void Touch(const fsys::path& file) {
    fsys::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "x";
}

// The list with its rows, both dialogs and the review it opens, as the scene links them.
struct ListScene : ::testing::Test {
    test::StorageScope storage;
    // Members initialise in the order they are declared, so both paths are computed after the
    // storage scope exists; keep them below it. They are kept as values, which lets a test still
    // look at the real folders after it has cleared the data root settings.
    fsys::path video = StorageLayout::VideoFolder();
    fsys::path data = StorageLayout::DataFolder();

    // The template's two texts are looked up by these exact strings: flieName holds the
    // recording's name and Name holds the row number, as Rows() reads them back.
    HeadlessScreenRowTemplate item{{"flieName", "Name"}};
    HeadlessScreenRowContainer grid;
    HeadlessSceneObject deleteDialog{false}, allDeleteDialog{false}, jiaoPanel{false};
    HeadlessText deleteError, allDeleteError;
    HeadlessUrlOpener opener;
    VideoListPanel list;
    DeletePanel deletePanel;
    AllDeletePanel allDeletePanel;

    // Links the parts with plain pointers to fixture members. The list hands itemDeletePanel to
    // its rows, and both delete panels point back to the list so that they can refresh it after a
    // deletion. No catalogue is linked, so these tests cover files only.
    void SetUp() override {
        list.item = &item;
        list.grid = &grid;
        list.itemDeletePanel = &deletePanel;
        list.jiaoPanel = &jiaoPanel;
        list.urlOpener = &opener;
        deletePanel.listPanel = &list;
        deletePanel.panel = &deleteDialog;
        deletePanel.errorText = &deleteError;
        allDeletePanel.listPanel = &list;
        allDeletePanel.panel = &allDeleteDialog;
        allDeletePanel.errorText = &allDeleteError;
    }

    // A recording as the station writes it: the video, its data file and the data file's side file.
    void Record(const std::string& name) {
        // The data file keeps the video's extension and adds its own: a.mp4 goes with a.mp4.txt
        // and a.mp4.txt.meta. The deletion tests rely on exactly these three names.
        Touch(video / name);
        Touch(data / (name + ".txt"));
        Touch(data / (name + ".txt.meta"));
    }
    // An animated-JPG recording: a folder of numbered images.
    void RecordJpg(const std::string& name, int images = 3) {
        // The folder is made explicitly, so it would exist even with no images. The default gives
        // 1.jpg, 2.jpg and 3.jpg, and no data file is written.
        fsys::create_directories(video / name);
        for (int k = 1; k <= images; ++k) Touch(video / name / (std::to_string(k) + ".jpg"));
    }
    // Paths are relative to the folder and use forward slashes on each platform. Subfolders are
    // entries of their own, so a kept folder shows up as both "misc" and "misc/x.txt". The folder
    // must exist, because the iterator throws otherwise.
    std::set<std::string> Files(const fsys::path& folder) const {
        std::set<std::string> names;
        for (const auto& e : fsys::recursive_directory_iterator(folder))
            names.insert(fsys::relative(e.path(), folder).generic_string());
        return names;
    }
    // The rows' names and numbers as the screen shows them.
    std::vector<std::pair<std::string, std::string>> Rows() {
        // Reads the grid's children and not list.Items(), so it checks what was put on the screen,
        // independently of the list's own bookkeeping.
        std::vector<std::pair<std::string, std::string>> rows;
        for (std::size_t i = 0; i < grid.ChildCount(); ++i)
            rows.emplace_back(grid.Child(i).FindText("flieName")->GetText(), grid.Child(i).FindText("Name")->GetText());
        return rows;
    }
};

TEST_F(ListScene, RowsAreInNameOrderNumberedFromOne) {
    Record("recording_2024_03_07_10_11_12_123.mp4");
    Record("recording_2024_03_07_10_15_00_001.mp4");
    Touch(video / "recording_2024_03_07_10_15_00_001.mp4.meta");  // side file: not listed
    Touch(video / "UPPER.META");                                   // the comparison is case-sensitive
    RecordJpg("recording_2024_03_07_11_00_00_000");                // one row for the folder
    Touch(video / "misc" / "notes.txt");                           // a folder that is no recording
    Touch(video / "misc" / "1.jpg");

    list.Refresh();
    // In name order, whatever the file system's: the names carry the time they were made.
    const std::vector<std::string> expected{"UPPER.META", "recording_2024_03_07_10_11_12_123.mp4",
                                            "recording_2024_03_07_10_15_00_001.mp4", "recording_2024_03_07_11_00_00_000"};
    // Upper-case letters sort before lower-case ones, which puts UPPER.META ahead of the recording
    // names. The folder misc is absent although it holds a 1.jpg: an image inside does not make a
    // folder a recording.
    EXPECT_EQ(list.fullNameList, expected);
    ASSERT_EQ(grid.ChildCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Rows()[i], std::pair(expected[i], std::to_string(i + 1)));
        EXPECT_TRUE(grid.Child(i).Visible());
        EXPECT_EQ(grid.Child(i).LocalScale(), glm::vec3(1.0f));
        EXPECT_EQ(list.Items()[i]->fullName, expected[i]);
        EXPECT_EQ(list.Items()[i]->deletePanel, &deletePanel);
    }

    // A refresh replaces every row; the template is never a row.
    fsys::remove(video / "UPPER.META");
    list.Refresh();
    EXPECT_EQ(grid.ChildCount(), 3u);
    // Rows are cloned afresh and not reused: 4 clones in the first refresh and 3 in the second
    // make 7.
    EXPECT_EQ(item.clones, 7);
    EXPECT_EQ(Rows().back().second, "3");

    // Disabling empties the list; enabling does not refill it.
    TestFrameDriver driver;
    driver.loop.Add(list);
    // Nothing between these two calls refreshes the list, so whoever enables it again has to call
    // Refresh() to see rows.
    list.SetEnabled(false);
    list.SetEnabled(true);
    EXPECT_EQ(grid.ChildCount(), 0u);
    EXPECT_TRUE(list.fullNameList.empty());
}

TEST_F(ListScene, NoVideoFolderOrNoDataRootListsNothing) {
    // The whole video folder is removed after recording, so the refresh meets a missing folder,
    // not an empty one, and has to give no rows.
    Record("a.mp4");
    fsys::remove_all(video);
    list.Refresh();
    EXPECT_EQ(grid.ChildCount(), 0u);

    // Recording again recreates the video folder. The empty list that follows is then due to the
    // missing data root alone.
    Record("a.mp4");
    StorageLayout::SetDataRootSetting({});
    StorageLayout::SetPlatformFolders({});  // a host that has not said where files go
    list.Refresh();
    EXPECT_EQ(grid.ChildCount(), 0u);
    // Both confirmations then delete nothing, close their dialogs and refresh.
    list.fullNameList = {"stale"};
    // The planted "stale" entry shows that confirming refreshes the list even when there is
    // nowhere to delete from. Having no data root counts as nothing to do, so the dialog closes; a
    // missing folder under a known root keeps it open instead.
    deletePanel.Open("a.mp4");
    deletePanel.OnDeleteBtn();
    EXPECT_FALSE(deleteDialog.Visible());
    EXPECT_TRUE(list.fullNameList.empty());
    allDeletePanel.OnAllOpenBtn();
    allDeletePanel.OnAllDeleteBtn();
    EXPECT_FALSE(allDeleteDialog.Visible());
    // The fixture's own copy of the path still leads to the real folder, which shows that the file
    // survived both confirmations.
    EXPECT_EQ(Files(video), (std::set<std::string>{"a.mp4"}));
}

TEST_F(ListScene, OpeningARowShowsTheReviewAndHidesTheLiveLine) {
    TestFrameDriver driver;
    HeadlessReviewScene review(driver.loop);
    driver.RunFrames(1);
    WeighingScaleCaptureUI capture;
    capture.pointLine = std::make_unique<HeadlessScreenPolyline>("CapturePointLine", std::vector<glm::vec2>{}, nullptr, 12.0f,
                                                                 LineType::Continuous);
    // The callback is the link from a row to the review: the list passes the recording's name and
    // the panel loads it. The callback and the capture pointer refer to locals of this test while
    // the list is a fixture member, so the list may use them only until the body ends.
    list.onOpenRecording = [&](const std::string& name) { review.panel.Init(name); };
    list.WeighingScaleCaptureUI = &capture;

    // Both lists get the same number of samples, one per plate for each step, before they are
    // written as a data file.
    Pressure1 p;
    for (int k = 0; k < 5; ++k) {
        p.zuoList.push_back({});
        p.youList.push_back({});
    }
    Touch(video / "r.mp4");
    std::ofstream(data / "r.mp4.txt", std::ios::binary) << WriteDataFileText(p);
    RecordJpg("recording_jpg");
    list.Refresh();

    // Finds the row by its full name and opens it as a press on the row would. A failed ASSERT
    // leaves only this lambda, not the test around it.
    auto open = [&](const std::string& name) {
        const auto it = std::find_if(list.Items().begin(), list.Items().end(), [&](const auto& row) { return row->fullName == name; });
        ASSERT_NE(it, list.Items().end());
        (*it)->OnOpenFile();
    };
    open("recording_jpg");
    // An animated-JPG recording is a folder, so it goes to the URL opener as a UTF-8 path and the
    // review panel stays hidden.
    EXPECT_EQ(opener.opened, std::vector<std::string>{PathToUtf8(video / "recording_jpg")});
    EXPECT_FALSE(jiaoPanel.Visible());

    open("r.mp4");
    EXPECT_TRUE(jiaoPanel.Visible());
    EXPECT_FALSE(capture.pointLine->ScreenObject()->Visible());
    EXPECT_EQ(review.player.MediaPath(), video / "r.mp4");
    // The recording's data arrives during later frames, so each poll runs one frame until
    // pressure1 is set. Checking straight after open() would be too early.
    ASSERT_TRUE(test::WaitFor([&] {
        driver.RunFrames(1);
        return review.panel.pressure1 != nullptr;
    }));
    EXPECT_EQ(review.panel.currentConfigScalMax, 4.0f);
    EXPECT_EQ(grid.ChildCount(), 2u);  // the list stays as it was
}

TEST_F(ListScene, DeletingOneRemovesTheRecordingsThreeFilesOnEachPlatform) {
    struct Case {
        PlatformKind platform;
        std::vector<std::string> logged;     // in order
        std::vector<std::string> notLogged;
        // The 6 are the recording's .txt and .txt.meta, the same two of other.mp4, and the near
        // misses N.TXT and the .text file.
        std::size_t traceLines;              // one per file of the data folder on Windows
    };
    const Case cases[] = {
        {PlatformKind::Windows, {"删除video", "删除text", "删除meta"}, {}, 6},
        {PlatformKind::Android, {"删除", "删除meta"}, {"删除video", "删除text"}, 0},
        {PlatformKind::Other, {"删除", "删除meta"}, {"删除video", "删除text"}, 0},
    };
    const std::string N = "recording_2024_03_07_10_11_12_123.mp4";
    // The platform is a field of the panel, so one host runs all three variants. The files left
    // over must be the same for each; only the log differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        Record(N);
        Record("other.mp4");
        Touch(video / (N + ".meta"));       // the video's side file stays
        // The quoted N is a literal letter here, not the constant above, so this file is really
        // called N.TXT.
        Touch(data / "N.TXT");              // unrelated, like every near miss below
        Touch(video / (N + ".txt"));
        Touch(data / (N + ".text"));
        list.Refresh();
        deletePanel.platform = c.platform;

        deletePanel.Open(N);
        EXPECT_TRUE(deleteDialog.Visible());
        // Despite its name, GetDeletePath() gives the bare recording name and no folder.
        EXPECT_EQ(deletePanel.GetDeletePath(), N);
        // Capturing starts after the dialog was opened, so only lines from the deletion itself are
        // searched and counted.
        ScopedLogCapture log;
        deletePanel.OnDeleteBtn();

        // Only exact names go: the video, and in the data folder the name plus .txt and .txt.meta.
        // The .txt file in the video folder stays and is listed, as an ordinary file there; the
        // .meta file stays but is not listed.
        EXPECT_EQ(Files(video), (std::set<std::string>{N + ".meta", N + ".txt", "other.mp4"}));
        EXPECT_EQ(Files(data), (std::set<std::string>{"N.TXT", N + ".text", "other.mp4.txt", "other.mp4.txt.meta"}));
        EXPECT_FALSE(deleteDialog.Visible());
        EXPECT_EQ(deleteError.GetText(), "");
        // Refreshed: the deleted video's row is gone.
        EXPECT_EQ(std::set<std::string>(list.fullNameList.begin(), list.fullNameList.end()),
                  (std::set<std::string>{N + ".txt", "other.mp4"}));

        std::vector<std::string> lines;
        for (const auto& e : log.sink().Entries()) lines.push_back(e.line);
        // Each search begins at the line where the previous text was found, so the texts have to
        // appear in the order given, though two of them may be found in one line.
        auto at = lines.begin();
        for (const std::string& l : c.logged) {
            at = std::find_if(at, lines.end(), [&](const std::string& x) { return x.find(l) != std::string::npos; });
            EXPECT_NE(at, lines.end()) << l;
        }
        for (const std::string& l : c.notLogged) EXPECT_FALSE(log.sink().Contains(l)) << l;
        const std::string R = PathToUtf8(storage.Root());
        // A trace line names a data file, four asterisks, and then the recording's name with
        // .text, joined by a literal backslash on any host. That ending is log text only: the file
        // removed ends in .txt, and the real .text file stays.
        EXPECT_EQ(log.sink().CountContaining("****" + R + "/yalidian\\" + N + ".text"), c.traceLines);
        if (c.traceLines) {
            EXPECT_TRUE(log.sink().Contains(R + "/yalidian\\other.mp4.txt****" + R + "/yalidian\\" + N + ".text"));
        }

        // Clears what this case left, including the near misses. Otherwise they would change the
        // next case's file sets and its trace count.
        fsys::remove_all(video);
        fsys::remove_all(data);
        fsys::create_directories(video);
        fsys::create_directories(data);
    }
}

TEST_F(ListScene, DeletingAnAnimatedJpgRecordingRemovesItsFolder) {
    RecordJpg("recording_jpg");
    // A folder recording has no extension, so its data file is simply the folder's name plus .txt.
    Touch(data / "recording_jpg.txt");
    Touch(video / "misc" / "x.txt");
    list.Refresh();
    deletePanel.Open("recording_jpg");
    deletePanel.OnDeleteBtn();
    EXPECT_EQ(Files(video), (std::set<std::string>{"misc", "misc/x.txt"}));
    EXPECT_TRUE(Files(data).empty());
    // A folder that is no recording is not deleted by its name either.
    deletePanel.Open("misc");
    deletePanel.OnDeleteBtn();
    EXPECT_EQ(Files(video), (std::set<std::string>{"misc", "misc/x.txt"}));
    EXPECT_TRUE(list.fullNameList.empty());
}

TEST_F(ListScene, ANameThatMatchesNothingDeletesNothingAndCloses) {
    Record("a.mp4");
    deletePanel.Open("b.mp4");
    deletePanel.OnDeleteBtn();
    EXPECT_EQ(Files(video), (std::set<std::string>{"a.mp4"}));
    EXPECT_FALSE(deleteDialog.Visible());
    // The list was not refreshed before in this test, so this entry can only come from the refresh
    // that follows the confirmation, even though nothing matched.
    EXPECT_EQ(list.fullNameList, std::vector<std::string>{"a.mp4"});
    // Cancel only closes.
    deletePanel.Open("a.mp4");
    deletePanel.OnCancelBtn();
    EXPECT_FALSE(deleteDialog.Visible());
    EXPECT_EQ(Files(video), (std::set<std::string>{"a.mp4"}));
}

TEST_F(ListScene, AMissingFolderKeepsTheDialogOpenWithTheErrorAndTheListTrue) {
    struct Case {
        const char* missing;  // the folder removed before the confirmation
        bool all;             // delete all, else delete one
    };
    const Case cases[] = {{"yalidian", false}, {"video", false}, {"yalidian", true}, {"video", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.missing) + (c.all ? " all" : " one"));
        Record("a.mp4");
        Record("b.mp4");
        list.Refresh();
        // The folder goes after the refresh, so the list still holds both names and has to be
        // rebuilt to match the disk.
        fsys::remove_all(storage.Root() / c.missing);
        ScopedLogCapture log;
        SceneObject& dialog = c.all ? static_cast<SceneObject&>(allDeleteDialog) : deleteDialog;
        // Both are references, taken before the buttons are pressed; they show the state and
        // message that the deletion leaves behind.
        const std::string& error = c.all ? allDeletePanel.lastError : deletePanel.lastError;
        if (c.all) {
            allDeletePanel.OnAllOpenBtn();
            allDeletePanel.OnAllDeleteBtn();
        } else {
            deletePanel.Open("a.mp4");
            deletePanel.OnDeleteBtn();
        }
        // The other folder was still cleaned up …
        const fsys::path other = std::string(c.missing) == "video" ? data : video;
        // Delete all must leave the other folder empty. Deleting one must only have removed
        // a.mp4's file there, since b.mp4 was not asked for.
        const std::set<std::string> left = Files(other);
        if (c.all)
            EXPECT_TRUE(left.empty());
        else
            EXPECT_EQ(left.count(other == video ? "a.mp4" : "a.mp4.txt"), 0u);
        // … the dialog says what failed and stays open, and the list shows what is on the disk.
        EXPECT_TRUE(dialog.Visible());
        EXPECT_NE(error.find(c.missing), std::string::npos) << error;
        // One message serves three places: the panel's lastError, the text in the dialog and the
        // log.
        EXPECT_EQ((c.all ? allDeleteError : deleteError).GetText(), error);
        EXPECT_TRUE(log.sink().Contains(error));
        // Stays empty when the video folder is the missing one, as iterating it would throw. At
        // most one name remains in these cases (b.mp4, after deleting one without the data
        // folder), so the iterator's unspecified order does not matter.
        std::vector<std::string> onDisk;
        if (fsys::exists(video))
            for (const auto& e : fsys::directory_iterator(video)) onDisk.push_back(e.path().filename().string());
        EXPECT_EQ(list.fullNameList, onDisk);
        // Opening the dialog again starts without the old error.
        if (c.all)
            allDeletePanel.OnAllOpenBtn();
        else
            deletePanel.Open("b.mp4");
        EXPECT_EQ((c.all ? allDeleteError : deleteError).GetText(), "");
        (c.all ? allDeleteDialog : deleteDialog).SetVisible(false);

        // Brings back the folder removed for this case, then empties both, so that b.mp4 does not
        // carry over into the next case.
        fsys::create_directories(video);
        fsys::create_directories(data);
        for (const fsys::path& f : {video, data})
            for (const auto& e : fsys::directory_iterator(f)) fsys::remove_all(e.path());
    }
}

TEST_F(ListScene, DeletingAllEmptiesBothFoldersButKeepsOtherFolders) {
    Record("a.mp4");
    Record("b.mp4");
    Touch(video / "a.mp4.meta");
    Touch(data / "notes.txt");           // belongs to no recording: deleted too
    RecordJpg("recording_jpg");
    Touch(video / "misc" / "keep.txt");  // a folder that is no recording stays
    Touch(data / "old" / "keep.txt");
    list.Refresh();
    // The three rows are a.mp4, b.mp4 and recording_jpg; the .meta file and misc are not listed.
    ASSERT_EQ(list.fullNameList.size(), 3u);

    allDeletePanel.OnAllOpenBtn();
    EXPECT_TRUE(allDeleteDialog.Visible());
    ScopedLogCapture log;
    allDeletePanel.OnAllDeleteBtn();
    EXPECT_EQ(Files(video), (std::set<std::string>{"misc", "misc/keep.txt"}));
    EXPECT_EQ(Files(data), (std::set<std::string>{"old", "old/keep.txt"}));
    EXPECT_FALSE(allDeleteDialog.Visible());
    EXPECT_EQ(grid.ChildCount(), 0u);
    // A successful Delete all logs nothing, unlike the deletion of a single recording, which logs
    // its steps.
    EXPECT_TRUE(log.sink().Entries().empty());

    Record("c.mp4");
    allDeletePanel.OnAllOpenBtn();
    allDeletePanel.OnAllCancelBtn();
    EXPECT_FALSE(allDeleteDialog.Visible());
    EXPECT_TRUE(Files(video).count("c.mp4"));
}

TEST(RecordingRow, WhenHowLongAndWhatKindFromTheNameAndTheDataFile) {
    // The time needs the recording_ prefix, underscores and two-digit fields; the milliseconds and
    // the extension may be absent. Anything else gives an empty text, as with the one-digit
    // seconds or the clip_ prefix.
    const struct {
        const char* name;
        const char* when;
    } names[] = {{"recording_2024_03_07_10_11_12_123.mp4", "2024-03-07 10:11:12"},
                 {"recording_2024_03_07_10_11_12_123", "2024-03-07 10:11:12"},  // animated JPG
                 {"recording_2024_03_07_10_11_12", "2024-03-07 10:11:12"},
                 {"recording_2024_03_07_10_11_1", ""},
                 {"recording_2024-03-07_10_11_12_123.mp4", ""},
                 {"clip_2024_03_07_10_11_12_123.mp4", ""},
                 {"", ""}};
    for (const auto& n : names) EXPECT_EQ(RecordingTimeText(n.name), n.when) << n.name;

    // Fifty samples make a second, rounded to the nearest: 24 are 0.48 s and show 0:00, 25 are 0.5
    // s and show 0:01. Hours appear once the rounded time reaches 3600 s, so 179,999 samples
    // (3599.98 s) already read 1:00:00. 186,250 are 3725 s, or 1:02:05.
    const struct {
        std::size_t samples;
        const char* text;
    } durations[] = {{0, "0:00"}, {24, "0:00"}, {25, "0:01"}, {2100, "0:42"}, {3000, "1:00"},
                     {179'999, "1:00:00"}, {180'000, "1:00:00"}, {186'250, "1:02:05"}};
    for (const auto& d : durations) EXPECT_EQ(DurationText(d.samples), d.text) << d.samples;

    // Samples counted from the data file as written, numbers of every form included.
    test::StorageScope storage;
    // Not-a-number, a tiny value and a huge negative one take different written forms, and the
    // count must still be 7, one per sample and not one per number.
    Pressure1 p;
    for (int k = 0; k < 7; ++k) {
        p.zuoList.push_back({std::nanf(""), 1e-7f, 30, 0, 0, 0, 0, 0, 0});
        p.youList.push_back({-1.5e15f, 0, 20, 0, 0, 0, 0, 0, 0});
    }
    fsys::create_directories(StorageLayout::DataFolder());
    std::ofstream(StorageLayout::DataFilePath("r.mp4"), std::ios::binary) << WriteDataFileText(p);
    EXPECT_EQ(DataFileSampleCount("r.mp4"), std::optional<std::size_t>(7));
    std::ofstream(StorageLayout::DataFilePath("empty.mp4"), std::ios::binary) << WriteDataFileText(Pressure1{});
    // Zero and no value are different answers: a readable data file without samples gives 0, while
    // a missing one, or a folder in its place, gives nullopt.
    EXPECT_EQ(DataFileSampleCount("empty.mp4"), std::optional<std::size_t>(0));
    EXPECT_EQ(DataFileSampleCount("missing.mp4"), std::nullopt);
    fsys::create_directories(StorageLayout::DataFilePath("folder.mp4"));
    EXPECT_EQ(DataFileSampleCount("folder.mp4"), std::nullopt);
    EXPECT_EQ(RecordingKindText(false), "video");
    EXPECT_EQ(RecordingKindText(true), "3D images");
}

}  // namespace
}  // namespace footstation
