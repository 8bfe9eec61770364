#include "platform/file_error.h"

#include <cerrno>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace footstation {

FileError FileErrorOfErrno(int error) {
    switch (error) {
        case 0: return FileError::None;
        case EEXIST: return FileError::Exists;
        case ENOENT:
        case ENOTDIR: return FileError::FolderMissing;
        case EACCES:
        case EPERM:
        case EROFS: return FileError::NotWritable;
        case ENOSPC:
#ifdef EDQUOT
        // Not every platform defines EDQUOT, hence the guard; a used-up quota shares the return of
        // ENOSPC.
        case EDQUOT:
#endif
            return FileError::DiskFull;
        default: return FileError::Failed;
    }
}

#ifdef _WIN32
FileError FileErrorOfWindowsCode(unsigned long code) {
    switch (code) {
        case ERROR_SUCCESS: return FileError::None;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return FileError::Exists;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return FileError::FolderMissing;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION: return FileError::NotWritable;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return FileError::DiskFull;
        default: return FileError::Failed;
    }
}
#endif

FileError FileErrorOf(const std::error_code& error) {
    if (!error) return FileError::None;
#ifdef _WIN32
    // On Windows the system category carries GetLastError numbers, which must not be read as
    // errno: a full disk is 112 there but ENOSPC, 28, in the generic category.
    if (error.category() == std::system_category()) return FileErrorOfWindowsCode(static_cast<unsigned long>(error.value()));
#endif
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return FileErrorOfErrno(error.value());
    return FileErrorOfErrno(error.default_error_condition().value());
}

const char* FileErrorText(FileError reason) {
    switch (reason) {
        case FileError::None: return "none";
        case FileError::Exists: return "exists already";
        case FileError::FolderMissing: return "folder missing";
        case FileError::NotWritable: return "not writable";
        case FileError::DiskFull: return "disk full";
        case FileError::Failed: return "write failed";
    }
    return "unknown";
}

const char* FileErrorWords(FileError reason) {
    switch (reason) {
        case FileError::None: return "it was saved";
        case FileError::Exists: return "a file of that name is there already (it was left as it is)";
        case FileError::FolderMissing: return "its folder is missing";
        case FileError::NotWritable: return "it cannot be written there (a read-only medium, or no permission)";
        case FileError::DiskFull: return "the disk is full";
        case FileError::Failed: return "the system could not write it";
    }
    return "the system could not write it";
}

std::string FailedWriteText(FileError reason, std::string_view path, std::string_view detail) {
    std::string text = std::string(path) + " was not saved: " + FileErrorWords(reason);
    if (!detail.empty()) text += " (" + std::string(detail) + ")";
    return text;
}

}  // namespace footstation
