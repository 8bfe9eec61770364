/*
 * Reads regular files up to a size limit and reports problems as text, where an empty string means
 * none. One check looks at a path without opening it; the stream opens the file, checks it and
 * then hands out its bytes. ReadRegularFile joins the steps: open, let the caller allocate, read.
 * Windows uses the standard library's streams, other systems use file descriptors.
 */
#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/folders.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace footstation {

namespace {

std::string TooLarge(std::uint64_t size, std::uint64_t maxBytes) {
    return "it is " + std::to_string(size) + " bytes long, more than the " + std::to_string(maxBytes) +
           " bytes a file may have here";
}

#ifndef _WIN32
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}
#endif

}  // namespace

std::string IrregularFileProblem(const std::filesystem::path& path, std::uint64_t maxBytes) {
#ifdef _WIN32
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return {};
    if (std::filesystem::is_directory(status)) return "it is a folder";
    if (!std::filesystem::is_regular_file(status)) return "it is not a regular file";
    const std::uintmax_t length = std::filesystem::file_size(path, ec);
    if (!ec && length > maxBytes) return TooLarge(length, maxBytes);
    return {};
#else
    struct stat st {};
    // A missing file is no problem to this check and gives an empty string; other failures are
    // reported. stat follows symbolic links, so a link is judged by its target.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::string(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return KindOf(st.st_mode);
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return TooLarge(static_cast<std::uint64_t>(st.st_size), maxBytes);
    return {};
#endif
}

RegularFileStream::~RegularFileStream() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_);
#endif
}

std::string RegularFileStream::Open(const std::filesystem::path& path, std::uint64_t maxBytes) {
    // Kept in a member because Read puts the same prefix before its own errors.
    prefix_ = "cannot read " + PathToUtf8(path) + ": ";
    size_ = 0;
#ifdef _WIN32
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) return prefix_ + ec.message();
    if (std::filesystem::is_directory(status)) return prefix_ + "it is a folder";
    if (!std::filesystem::is_regular_file(status)) return prefix_ + "it is not a regular file";
    // Opening at the end makes tellg() give the length; the later seekg(0) is needed before
    // reading.
    in_ = std::make_unique<std::ifstream>(path, std::ios::binary | std::ios::ate);
    if (!*in_) return prefix_ + std::strerror(errno);
    const std::streamoff length = in_->tellg();
    if (length < 0) return prefix_ + "its size cannot be read";
    if (static_cast<std::uint64_t>(length) > maxBytes) return prefix_ + TooLarge(static_cast<std::uint64_t>(length), maxBytes);
    in_->seekg(0);
    size_ = static_cast<std::uint64_t>(length);
    return {};
#else
    // Reusing the stream closes the previous file first. fd_ is then overwritten, with -1 on
    // failure, so no descriptor is closed twice.
    if (fd_ >= 0) ::close(fd_);
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer, so the type check
    // below is reached. O_NOCTTY stops a terminal from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return prefix_ + std::strerror(errno);
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the one Read uses even if the
    // path is replaced meanwhile.
    if (::fstat(fd_, &st) != 0) return prefix_ + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return prefix_ + KindOf(st.st_mode);
    const auto length = static_cast<std::uint64_t>(st.st_size);
    if (length > maxBytes) return prefix_ + TooLarge(length, maxBytes);
    size_ = length;
    return {};
#endif
}

std::size_t RegularFileStream::Read(char* out, std::size_t n, std::string& error) {
#ifdef _WIN32
    if (!in_) return 0;
    in_->read(out, static_cast<std::streamsize>(n));
    const auto got = static_cast<std::size_t>(in_->gcount());
    // Reaching the end early also fails the stream, but without bad(), so a short read is not an
    // error.
    if (got < n && in_->bad()) error = prefix_ + "read error";
    return got;
#else
    std::size_t done = 0;
    // One read may deliver less than asked: 60 of 100 bytes leads to a second call for 40.
    while (done < n && fd_ >= 0) {
        const ssize_t got = ::read(fd_, out + done, n - done);
        if (got < 0) {
            // A signal interrupted the call before it delivered data, so it is tried again.
            if (errno == EINTR) continue;
            error = prefix_ + std::strerror(errno);
            break;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
#endif
}

std::string ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                            const std::function<char*(std::size_t size)>& allocate, std::size_t& size) {
    size = 0;
    RegularFileStream file;
    if (std::string error = file.Open(path, maxBytes); !error.empty()) return error;
    // Called only once the file has passed, so the size is within maxBytes; it is 0 for an empty
    // file.
    char* out = allocate(static_cast<std::size_t>(file.Size()));
    std::string error;
    // A file that got shorter while being read: what is there is what it holds.
    size = file.Read(out, static_cast<std::size_t>(file.Size()), error);
    // After an error the buffer may be partly filled, and size 0 keeps that part from counting as
    // content.
    if (!error.empty()) size = 0;
    return error;
}

}  // namespace footstation
