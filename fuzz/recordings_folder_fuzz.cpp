// The recordings list reads the video folder, where anything may lie: files and folders with odd
// names (any byte but "/" and NUL), links to elsewhere, animated-JPG folders and folders that
// only look like them. The input describes such a folder; the list must show exactly the
// entries its rules allow (no ".meta" side file, no folder that is not an animated-JPG
// recording), and deleting every listed entry must remove it and nothing outside the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>

#include "core/log.h"
#include "recordings/recording_folders.h"
#include "recordings/video_list_panel.h"

namespace {

namespace stdfs = std::filesystem;

const stdfs::path& Base() {
    static const stdfs::path base = [] {
        std::string pattern = (stdfs::temp_directory_path() / "recordings-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        footstation::Log::ClearSinks();
        return stdfs::path(pattern);
    }();
    return base;
}

// Reads the input as entries: a kind byte, a name length byte and the name's bytes.
struct Input {
    const std::uint8_t* p;
    std::size_t n;
    bool Take(std::uint8_t& b) {
        if (n == 0) return false;
        b = *p++;
        --n;
        return true;
    }
};

std::string Name(Input& in) {
    std::uint8_t length = 0;
    in.Take(length);
    std::string name;
    for (std::uint8_t i = 0, b = 0; i < length % 24 && in.Take(b); ++i)
        if (b != '/' && b != 0) name += static_cast<char>(b);
    if (name.empty() || name == "." || name == "..") name = "x";
    return name;
}

void Touch(const stdfs::path& file) { std::ofstream(file, std::ios::binary) << "x"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const stdfs::path& base = Base();
    std::error_code error;
    stdfs::remove_all(base / "video", error);
    stdfs::remove_all(base / "outside", error);
    const stdfs::path video = base / "video";
    const stdfs::path outside = base / "outside";
    stdfs::create_directories(video);
    stdfs::create_directories(outside);
    Touch(outside / "keep");

    Input in{data, size};
    std::uint8_t kind = 0;
    for (int count = 0; count < 24 && in.Take(kind); ++count) {
        const stdfs::path entry = video / Name(in);
        switch (kind % 6) {
            case 0: Touch(entry); break;
            case 1: Touch(entry.string() + ".meta"); break;
            case 2:  // a folder of what the input names: images, side files, a folder
                stdfs::create_directory(entry, error);
                for (std::uint8_t files = 0, f = 0; files < 4 && in.Take(f); ++files) {
                    if (f % 5 == 0) stdfs::create_directory(entry / Name(in), error);
                    else Touch(entry / (f % 5 == 1 ? std::to_string(f) + ".jpg" : Name(in)));
                }
                break;
            case 3: stdfs::create_directory_symlink(outside, entry, error); break;
            case 4: stdfs::create_symlink(outside / "keep", entry, error); break;
            case 5: stdfs::create_symlink(base / "nowhere", entry, error); break;
        }
    }

    footstation::VideoListPanel panel;
    panel.GetDirectoryFile(video.string());
    std::set<std::string> listed(panel.fullNameList.begin(), panel.fullNameList.end());
    if (listed.size() != panel.fullNameList.size()) std::abort();  // a name twice
    for (const stdfs::directory_entry& e : stdfs::directory_iterator(video)) {
        const std::string name = e.path().filename().string();
        const bool allowed = !name.ends_with(".meta") && (!e.is_directory() || footstation::IsAnimatedJpgFolder(e.path()));
        if (allowed != listed.contains(name)) std::abort();
    }

    // Deleting each listed entry removes it (a link as a link) and nothing outside.
    std::vector<footstation::FolderEntry> entries;
    std::string listError;
    footstation::ListFolder(video.string(), '/', entries, listError);
    for (const footstation::FolderEntry& e : entries) {
        if (!listed.contains(e.name)) continue;
        std::string deleteError;
        if (!footstation::DeleteEntry(e, deleteError)) std::abort();
        if (stdfs::exists(stdfs::symlink_status(e.file))) std::abort();
    }
    if (!stdfs::is_regular_file(outside / "keep")) std::abort();
    return 0;
}
