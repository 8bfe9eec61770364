#pragma once
// What the recordings list and the deletions see of the two recording folders.
//
// A recording's video is a file directly in the video folder; an animated-JPG recording is a
// folder there instead, holding its images named by sequence number (1.jpg, 2.jpg, …). Both are
// identified by their bare name. Listed paths are made as the platform's own directory listing
// makes them: the directory as given, the platform's separator ("\" on Windows, "/" elsewhere) and
// the bare name, so a data root of "C:\app\assets" lists "C:\app\assets/video\name.mp4".

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"

namespace footstation {

struct FolderEntry {
    std::string path;             // directory as given + separator + name (UTF-8): what is compared
    std::string name;             // bare name (UTF-8)
    std::filesystem::path file;   // the entry itself: what is deleted
    bool folder = false;          // a directory (else a file)
};

// "\" on Windows, "/" on every other platform.
char PathSeparator(PlatformKind platform);

// The entries directly in `directory` (UTF-8), in the order the file system gives them. Returns
// false with `error` set (naming the directory and the reason) when it does not exist or cannot
// be listed; entries read before a failure are kept.
bool ListFolder(const std::string& directory, char separator, std::vector<FolderEntry>& entries, std::string& error);

// A folder whose files are all images named by sequence number ("<digits>.jpg", side files ending
// in ".meta" allowed) and which holds no folder: the form an animated-JPG recording takes.
bool IsAnimatedJpgFolder(const std::filesystem::path& folder);

// The data root as text ("" without one), as the list and the deletions form their paths.
std::string DataRootText();

// Deletes the entry (a folder with all it holds); false with `error` set when it could not.
bool DeleteEntry(const FolderEntry& entry, std::string& error);

// The errors of one deletion: each is logged as it happens and kept, one a line, for the dialog.
struct DeletionErrors {
    std::string text;
    void Add(const std::string& error);
};

}  // namespace footstation
