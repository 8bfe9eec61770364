/*
 * Puts text on disk under a name that must still be free. CreateNewFile checks the path and hands
 * over to the platform's CreateNewFileImpl, which writes and flushes a temporary file in the
 * target's folder and then moves it to the final name without replacing. ReplaceWholeFile builds
 * on it: it creates a complete neighbour file first and renames that over the target.
 * RemoveOrphanedTemporaryFiles recognises leftovers through IsNewFileTemporaryName, which parses
 * the pattern TemporaryPath builds, so those two must change together.
 */
#include "storage/new_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/folders.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace footstation {

namespace {

// Atomic, so that threads creating files at the same time draw different numbers; the process id
// in the name keeps two processes apart.
std::atomic<unsigned> gTemporaryCounter{0};

NewFileResult Result(NewFileStatus status, std::string error) { return {status, std::move(error)}; }

// A failure in the station's words (platform/file_error.h): the path, the reason, what the system said.
NewFileResult Failure(NewFileStatus status, const std::filesystem::path& path, std::string_view detail) {
    return Result(status, FailedWriteText(status, PathToUtf8(path), detail));
}

// Stays in the target's own folder, because the final step is a rename or hard link, which cannot
// cross file systems.
std::filesystem::path TemporaryPath(const std::filesystem::path& path, long process) {
    std::string name = "." + PathToUtf8(path.filename()) + "." + std::to_string(process) + "-" +
                       std::to_string(gTemporaryCounter.fetch_add(1)) + ".tmp";
    return path.parent_path() / PathFromUtf8(name);
}

#ifdef _WIN32

std::string Describe(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

NewFileResult CreateNewFileImpl(const std::filesystem::path& path, std::string_view content) {
    // An early answer that saves the writing. The name can still be taken after this check, so the
    // move at the end has the last word.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return Failure(NewFileStatus::Exists, path, {});
    const std::filesystem::path temporary = TemporaryPath(path, static_cast<long>(GetCurrentProcessId()));
    // CREATE_NEW fails if the temporary name exists, so no other write's file is overwritten.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return Failure(FileErrorOfWindowsCode(code), path, Describe(code));
    }
    const char* p = content.data();
    std::size_t left = content.size();
    DWORD failure = 0;
    while (left > 0 && failure == 0) {
        // WriteFile takes a 32-bit length, so large content goes in pieces of at most 1 GiB: 2.5
        // GiB is written as 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, p, chunk, &written, nullptr)) {
            failure = GetLastError();
        } else {
            p += written;
            left -= written;
        }
    }
    // The content must reach the disk before the move, or a power cut could leave the final name
    // on an incomplete file.
    if (failure == 0 && !FlushFileBuffers(file)) failure = GetLastError();
    // Closed before the delete and the move below: the file was opened without sharing, so both
    // would fail while the handle is open.
    CloseHandle(file);
    if (failure != 0) {
        DeleteFileW(temporary.c_str());
        return Failure(FileErrorOfWindowsCode(failure), path, Describe(failure));
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        // Read before DeleteFileW, which may overwrite the last error.
        const DWORD code = GetLastError();
        DeleteFileW(temporary.c_str());
        if (FileErrorOfWindowsCode(code) == NewFileStatus::Exists) return Failure(NewFileStatus::Exists, path, {});
        return Failure(FileErrorOfWindowsCode(code), path, Describe(code));
    }
    return Result(NewFileStatus::None, "");
}

#else

std::string Describe(int error) { return std::generic_category().message(error); }

// A folder that is missing may be missing because it could not be made: the nearest folder
// above it that exists says whether that is so (a read-only medium, no permission) or whether
// the folder simply is not there.
NewFileResult MissingFolder(const std::filesystem::path& path) {
    // Walks up from the wanted folder: with only /data present, /data/a/b goes to /data/a and then
    // to /data, whose state decides the message. The root has no relative part, which ends the
    // loop.
    const std::filesystem::path folder = path.parent_path();
    std::filesystem::path existing = folder;
    std::error_code ec;
    while (existing.has_relative_path() && !std::filesystem::is_directory(existing, ec)) existing = existing.parent_path();
    // A relative path with no existing part shrinks to nothing, which stands for the current
    // folder.
    if (existing.empty()) existing = ".";
    struct statvfs medium {};
    if (statvfs(existing.c_str(), &medium) == 0 && (medium.f_flag & ST_RDONLY) != 0)
        return Failure(NewFileStatus::NotWritable, path,
                       "the folder " + PathToUtf8(folder) + " does not exist, and " + PathToUtf8(existing) +
                           " is on a read-only file system");
    if (access(existing.c_str(), W_OK) != 0)
        return Failure(NewFileStatus::NotWritable, path,
                       "the folder " + PathToUtf8(folder) + " does not exist, and " + PathToUtf8(existing) +
                           " is not writable: " + Describe(errno));
    return Failure(NewFileStatus::FolderMissing, path, "the folder " + PathToUtf8(folder) + " does not exist");
}

// Renames without replacing: renameat2(RENAME_NOREPLACE), or, on a file system without it, a hard
// link (which fails on a taken name) and the removal of the temporary name.
int RenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // These three codes say the call or its flag is not supported here, so the hard link is tried.
    // Another error, a taken name included, is the final answer.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
    if (link(from, to) != 0) return errno;
    unlink(from);
    return 0;
}

NewFileResult CreateNewFileImpl(const std::filesystem::path& path, std::string_view content) {
    struct stat existing {};
    // lstat does not follow links, so even a link whose target is gone counts as a taken name.
    if (lstat(path.c_str(), &existing) == 0) return Failure(NewFileStatus::Exists, path, {});
    const std::filesystem::path temporary = TemporaryPath(path, static_cast<long>(getpid()));
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        // With O_CREAT a missing file is no error, so ENOENT points to the folder.
        if (error == ENOENT) return MissingFolder(path);
        return Failure(FileErrorOfErrno(error), path, Describe(error));
    }
    const char* p = content.data();
    std::size_t left = content.size();
    int failure = 0;
    while (left > 0 && failure == 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0) {
            // A signal before any byte was written is no failure: p and left are unchanged and the
            // loop writes the same piece again. A short write moves both on by what was taken.
            if (errno != EINTR) failure = errno;
        } else {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    if (failure == 0 && fsync(fd) != 0) failure = errno;
    // close can report a late write error, so it counts too, but an earlier failure keeps its own
    // reason.
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        unlink(temporary.c_str());
        return Failure(FileErrorOfErrno(failure), path, Describe(failure));
    }
    if (const int error = RenameNoReplace(temporary.c_str(), path.c_str()); error != 0) {
        unlink(temporary.c_str());
        if (error == EEXIST) return Failure(NewFileStatus::Exists, path, {});
        return Failure(FileErrorOfErrno(error), path, Describe(error));
    }
    // Make the new name itself durable.
    const std::string folder = path.parent_path().empty() ? std::string(".") : path.parent_path().string();
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return Result(NewFileStatus::None, "");
}

#endif

}  // namespace

namespace {
const std::filesystem::file_time_type gProcessStart = std::filesystem::file_time_type::clock::now();
}  // namespace

std::filesystem::file_time_type ProcessStartFileTime() { return gProcessStart; }

bool IsNewFileTemporaryName(std::string_view name) {
    // "." + a name + "." + digits + "-" + digits + ".tmp"
    constexpr std::string_view kTail = ".tmp";
    // The shortest name that can match has ten characters, such as ".a.1-2.tmp".
    if (name.size() < 1 + 1 + 1 + 1 + 1 + 1 + kTail.size() || name[0] != '.' || !name.ends_with(kTail)) return false;
    name.remove_suffix(kTail.size());
    // Strips the digits at the end of name and tells whether there were any.
    auto digitsBack = [&name] {
        std::size_t n = 0;
        while (n < name.size() && name[name.size() - 1 - n] >= '0' && name[name.size() - 1 - n] <= '9') ++n;
        name.remove_suffix(n);
        return n > 0;
    };
    // Parsing runs from the end because the file's own name may hold dots, dashes and digits:
    // ".run-2.txt.812-0.tmp" loses ".tmp", "0", "-" and "812", which leaves ".run-2.txt.".
    if (!digitsBack() || !name.ends_with('-')) return false;
    name.remove_suffix(1);
    if (!digitsBack() || !name.ends_with('.')) return false;
    return name.size() > 2;  // "." and at least one character of the file's own name
}

std::size_t RemoveOrphanedTemporaryFiles(const std::filesystem::path& folder, std::filesystem::file_time_type before) {
    std::size_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::filesystem::directory_entry& entry = *it;
        // Kept apart from ec, so trouble with one entry skips that entry and does not end the
        // listing.
        std::error_code e;
        if (!IsNewFileTemporaryName(PathToUtf8(entry.path().filename()))) continue;
        if (!std::filesystem::is_regular_file(entry.symlink_status(e)) || e) continue;  // never a folder or a link
        const auto changed = entry.last_write_time(e);
        // File systems stamp times from a coarser clock than the process's (a few ms behind): a
        // second's margin keeps a write that started with this process.
        if (e || changed >= before - std::chrono::seconds(1)) continue;
        // remove returns false for a file that has already gone, so the count holds just what this
        // call deleted.
        if (std::filesystem::remove(entry.path(), e) && !e) ++removed;
    }
    return removed;
}

std::string ReplaceWholeFile(const std::filesystem::path& path, std::string_view content) {
    std::error_code ec;
    // An error here is not reported at once; if the folder is still missing, CreateNewFile fails
    // below and gives the reason.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temporary = path;
    temporary += ".new";
    // Needed because CreateNewFile refuses a taken name: a leftover would block later
    // replacements.
    std::filesystem::remove(temporary, ec);  // what an interrupted replacement left
    const NewFileResult written = CreateNewFile(temporary, content);
    if (!written.ok()) return written.error;
    // This rename does replace an existing target, unlike the move inside CreateNewFile; the new
    // content is already complete and flushed by then.
    std::filesystem::rename(temporary, path, ec);
    if (!ec) return "";
    std::filesystem::remove(temporary, ec);
    return FailedWriteText(FileErrorOf(ec), PathToUtf8(path), ec.message());
}

NewFileResult CreateNewFile(const std::filesystem::path& path, std::string_view content) {
    // A path ending in a separator has no file name, and TemporaryPath needs one to build on.
    if (path.empty() || !path.has_filename()) return Result(NewFileStatus::FolderMissing, "no path for the file");
    return CreateNewFileImpl(path, content);
}

}  // namespace footstation
