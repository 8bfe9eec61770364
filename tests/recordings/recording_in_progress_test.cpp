// A recording that another program on the same data root is making (footctl record here, with its
// journal locked as any station program's capture holds it): this station's Delete all and its
// ✕ leave its journal, its trial and so its data file alone (they deleted another station's
// running recording before), and every other recording still goes.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/scene_object.h"
#include "platform/widgets.h"
#include "recordings/all_delete_panel.h"
#include "recordings/delete_panel.h"
#include "recordings/sqlite_catalogue.h"
#include "recordings/video_list_panel.h"
#include "storage/capture_journal.h"
#include "storage/data_file.h"
#include "storage/storage_layout.h"
#include "support/footctl_child.h"
#include "support/storage_scope.h"
#include "support/test_support.h"

namespace footstation {
namespace {

TEST(RecordingInProgress, AnotherProgramsRecordingIsLeftAloneByDeleteAllAndByItsDeletion) {
    ASSERT_FALSE(test::kFootctl.empty()) << "footctl was not built";
    test::StorageScope storage;
    const std::filesystem::path root = storage.Root(), data = StorageLayout::DataFolder(), video = StorageLayout::VideoFolder();
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(video);
    const std::string old = "recording_2026_01_02_03_04_05_006.mp4";
    std::ofstream(video / old) << "video";
    std::ofstream(data / (old + ".txt")) << "{}";

    // The other program: a 3 s recording with a trial, fed by the plates.
    test::FootctlChild child;
    ASSERT_TRUE(child.Start({"record", "--duration", "3", "--subject", "P-1", "--data-root", root.string(), "--left-port", "0",
                             "--right-port", "0", "--bind", "127.0.0.1"}))
        << child.output;
    std::atomic<bool> stop{false};
    std::thread plates([&] {
        test::LoopbackSender sender;
        const std::string datagram = test::PlateDatagram(250, 250, 250, 250);
        while (!stop) {
            sender.Send(static_cast<std::uint16_t>(child.leftPort), datagram);
            sender.Send(static_cast<std::uint16_t>(child.rightPort), datagram);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // It starts once both plates send, and then says the recording's name.
    ASSERT_TRUE(child.ReadUntil(" as ")) << child.output;
    const auto as = child.output.find(" as ");
    ASSERT_NE(as, std::string::npos) << child.output;
    const std::string base = child.output.substr(as + 4, child.output.find('\n', as) - as - 4);
    const std::filesystem::path journal = data / (base + ".journal");
    ASSERT_TRUE(test::WaitFor([&] { return JournalInUse(journal); })) << base;
    EXPECT_EQ(RecordingsInProgress(data), std::vector<std::string>{base});

    // This station: Delete all, then the recording's own ✕, once the trial is in the catalogue.
    SqliteCatalogue catalogue(SqliteCatalogue::PathIn(root));
    ASSERT_TRUE(catalogue.ok()) << catalogue.error();
    ASSERT_TRUE(test::WaitFor([&] { return catalogue.FindTrial(base).has_value(); }));
    HeadlessSceneObject dialog{false}, deleteDialog{false};
    HeadlessText error, deleteError;
    VideoListPanel list;
    AllDeletePanel all;
    all.listPanel = &list;
    all.panel = &dialog;
    all.errorText = &error;
    all.catalogue = &catalogue;
    all.OnAllOpenBtn();
    all.OnAllDeleteBtn();
    EXPECT_FALSE(std::filesystem::exists(video / old));
    EXPECT_FALSE(std::filesystem::exists(data / (old + ".txt")));
    EXPECT_TRUE(std::filesystem::exists(journal));
    EXPECT_NE(all.lastError.find(base + " is being recorded by another station program"), std::string::npos) << all.lastError;
    EXPECT_TRUE(catalogue.FindTrial(base).has_value());
    DeletePanel one;
    one.listPanel = &list;
    one.panel = &deleteDialog;
    one.errorText = &deleteError;
    one.catalogue = &catalogue;
    one.Open(base);
    one.OnDeleteBtn();
    EXPECT_TRUE(std::filesystem::exists(journal));
    EXPECT_NE(one.lastError.find("is being recorded"), std::string::npos) << one.lastError;

    // The other program saves its recording whole: every sample and its trial.
    const int code = child.Wait();
    stop = true;
    plates.join();
    ASSERT_EQ(code, 0) << child.output;
    const RecordingRead read = ReadDataFile(data / (base + ".txt"));
    ASSERT_TRUE(read.zuoList);
    EXPECT_GE(read.zuoList->size(), 148u);
    EXPECT_LE(read.zuoList->size(), 152u);
    const std::optional<Trial> trial = catalogue.FindTrial(base);
    ASSERT_TRUE(trial);
    EXPECT_TRUE(trial->Complete());
    EXPECT_FALSE(std::filesystem::exists(journal));
}

}  // namespace
}  // namespace footstation

#endif  // _WIN32
