#pragma once
// Why a file or a folder could not be written: one set of reasons, one classifier and one text per
// reason for every writer of the station (the data file, the MP4 writer, the JPEG sequence
// writer), so that a read-only medium or a full disk reads the same whichever file it hit.
//
//   reason         the system said                               text
//   Exists         EEXIST; ERROR_FILE_EXISTS, ERROR_ALREADY_     "exists already"
//                  EXISTS
//   FolderMissing  ENOENT, ENOTDIR; ERROR_PATH_NOT_FOUND,        "folder missing"
//                  ERROR_INVALID_DRIVE, ERROR_BAD_NETPATH
//   NotWritable    EACCES, EPERM, EROFS; ERROR_ACCESS_DENIED,    "not writable"
//                  ERROR_WRITE_PROTECT, ERROR_SHARING_VIOLATION
//   DiskFull       ENOSPC, EDQUOT; ERROR_DISK_FULL,              "disk full"
//                  ERROR_HANDLE_DISK_FULL
//   Failed         anything else                                 "write failed"

#include <string>
#include <string_view>
#include <system_error>

namespace footstation {

enum class FileError { None, Exists, FolderMissing, NotWritable, DiskFull, Failed };

// From a POSIX error number (errno; FFmpeg's AVERROR(e) is -e).
FileError FileErrorOfErrno(int error);
#ifdef _WIN32
// From a Windows error code (GetLastError).
FileError FileErrorOfWindowsCode(unsigned long code);
#endif
// From an error code of the standard library (std::filesystem): generic and system codes.
FileError FileErrorOf(const std::error_code& error);

// The reason's short name for the log ("disk full"); "none" for None.
const char* FileErrorText(FileError reason);

// The station's words for a failed write, as every screen that says a file was not saved shows
// them (and the log): one place for every writer (the journal, the settings, the protocols, the
// data file, the video, the images, the export, the report).
//
//   reason         words
//   Exists         "a file of that name is there already (it was left as it is)"
//   FolderMissing  "its folder is missing"
//   NotWritable    "it cannot be written there (a read-only medium, or no permission)"
//   DiskFull       "the disk is full"
//   Failed         "the system could not write it"
const char* FileErrorWords(FileError reason);
// "PATH was not saved: WORDS (DETAIL)": the path (UTF-8), the reason's words and, when there is
// one, what the system said.
std::string FailedWriteText(FileError reason, std::string_view path, std::string_view detail = {});

}  // namespace footstation
