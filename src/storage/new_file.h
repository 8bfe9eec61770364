#pragma once
// Creating a file that nobody ever sees half written and that never replaces another: the text is
// written under a temporary name in the same folder (".<name>.<process>-<n>.tmp"), flushed to the
// disk, then renamed into place by a rename that fails when the name is taken (renameat2 with
// RENAME_NOREPLACE, or a hard link where the file system lacks it; MoveFileEx without
// MOVEFILE_REPLACE_EXISTING on Windows). A failed attempt leaves no temporary file behind.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_error.h"

namespace footstation {

// Why a file was not created, as for every writer (platform/file_error.h); None: created. Exists
// means a file (or anything else) of that name exists, and it was left untouched.
using NewFileStatus = FileError;

struct NewFileResult {
    NewFileStatus status = NewFileStatus::Failed;
    std::string error;  // what went wrong, with the path; empty when created
    bool ok() const { return status == NewFileStatus::None; }
};

NewFileResult CreateNewFile(const std::filesystem::path& path, std::string_view content);

// Replaces the file `path` (or makes it, and its folder) with `content` whole: written as a new
// file beside it under a temporary name, then renamed over it, so a reader finds the old content
// or the new, never a part. For the station's own settings files, not for recordings (which are
// never replaced). Returns "" or what went wrong, with the path.
std::string ReplaceWholeFile(const std::filesystem::path& path, std::string_view content);

// Whether `name` is one of CreateNewFile's temporary names (".<name>.<process>-<n>.tmp").
bool IsNewFileTemporaryName(std::string_view name);

// When this process started (taken before main), as a file time.
std::filesystem::file_time_type ProcessStartFileTime();

// Removes from `folder` the temporary files that a write killed before its rename left behind:
// only regular files named as CreateNewFile names them and last changed more than a second
// before `before` (the start of this process, so a write in progress is never touched). Returns
// how many it removed; a folder that cannot be listed removes nothing.
std::size_t RemoveOrphanedTemporaryFiles(const std::filesystem::path& folder,
                                         std::filesystem::file_time_type before);

}  // namespace footstation
