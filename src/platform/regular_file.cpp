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
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::string(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return KindOf(st.st_mode);
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return TooLarge(static_cast<std::uint64_t>(st.st_size), maxBytes);
    return {};
#endif
}

std::string ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                            const std::function<char*(std::size_t size)>& allocate, std::size_t& size) {
    size = 0;
    const std::string prefix = "cannot read " + PathToUtf8(path) + ": ";
#ifdef _WIN32
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) return prefix + ec.message();
    if (std::filesystem::is_directory(status)) return prefix + "it is a folder";
    if (!std::filesystem::is_regular_file(status)) return prefix + "it is not a regular file";
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return prefix + std::strerror(errno);
    const std::streamoff length = in.tellg();
    if (length < 0) return prefix + "its size cannot be read";
    if (static_cast<std::uint64_t>(length) > maxBytes) return prefix + TooLarge(static_cast<std::uint64_t>(length), maxBytes);
    char* out = allocate(static_cast<std::size_t>(length));
    in.seekg(0);
    if (!in.read(out, length)) return prefix + "read error";
    size = static_cast<std::size_t>(length);
    return {};
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return prefix + std::strerror(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return prefix + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return prefix + KindOf(st.st_mode);
    const auto length = static_cast<std::uint64_t>(st.st_size);
    if (length > maxBytes) return prefix + TooLarge(length, maxBytes);
    char* out = allocate(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, out + done, static_cast<std::size_t>(length - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return prefix + std::strerror(errno);
        }
        if (n == 0) break;  // it got shorter while being read: what is there is what it holds
        done += static_cast<std::size_t>(n);
    }
    size = done;
    return {};
#endif
}

}  // namespace footstation
