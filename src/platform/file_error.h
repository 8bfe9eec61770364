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

// The reason's text for the log and the screen; "none" for None.
const char* FileErrorText(FileError reason);

}  // namespace footstation
