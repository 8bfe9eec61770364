#pragma once
// Reading a whole file that must be a regular file. A named pipe, a device or a folder is refused
// at once, without blocking: opening a pipe for reading would wait for a writer, and reading a
// device may never end. On POSIX the file is opened without blocking and checked (fstat) before
// anything is read, so a name swapped for a pipe between a check and the open cannot block either.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <functional>
#include <memory>
#ifdef _WIN32
#include <fstream>
#endif
#include <string>

namespace footstation {

// A regular file opened for reading in pieces, with the same checks as ReadRegularFile: Open
// refuses a named pipe, a device, a folder and a file of more than `maxBytes` (returning the same
// error texts), Size is its length when opened, Read fills up to `n` bytes and returns how many
// (0 at its end; a file that got shorter while read ends early).
class RegularFileStream {
public:
    RegularFileStream() = default;
    ~RegularFileStream();
    RegularFileStream(const RegularFileStream&) = delete;
    RegularFileStream& operator=(const RegularFileStream&) = delete;

    std::string Open(const std::filesystem::path& path, std::uint64_t maxBytes);
    std::uint64_t Size() const { return size_; }
    // Returns the bytes read; sets `error` (the path and the reason) when reading failed.
    std::size_t Read(char* out, std::size_t n, std::string& error);

private:
    std::string prefix_;
    std::uint64_t size_ = 0;
#ifdef _WIN32
    std::unique_ptr<std::ifstream> in_;
#else
    int fd_ = -1;
#endif
};

// Reads the regular file at `path` into the storage that `allocate(size)` returns (room for at
// least `size` bytes), refusing files of more than `maxBytes`. Returns the error text ("cannot
// read <path>: <reason>"; the size in bytes for a file too large), empty on success, and the
// bytes read in `size`.
std::string ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                            const std::function<char*(std::size_t size)>& allocate, std::size_t& size);

// Why `path` cannot be opened as a regular file ("" when it is one or there is nothing there):
// "it is a folder", "it is a named pipe, not a regular file", … (the target of a link decides),
// or that it is larger than `maxBytes`. Never blocks: for a file another library opens itself.
std::string IrregularFileProblem(const std::filesystem::path& path, std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());

}  // namespace footstation
