/*
 * Encodes pairs of foot samples into checksummed entries, writes them to a locked file while a
 * capture runs, and decodes such files again. Writing goes from EncodeJournalEntry to
 * CaptureJournalFile, where Create must come first, then Write and Sync as often as needed, then
 * Close. Reading goes from ReadCaptureJournal through JournalDecoder::Feed to TakeEntry, which
 * judges one entry at a time, and ends with Finish. The lock that Create takes is the one
 * TryLockJournal and JournalInUse test.
 */
#include "storage/capture_journal.h"

#include "platform/file_error.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/folders.h"
#include "storage/storage_layout.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace footstation {

namespace {

// This order is the file format: PutSample and GetSample both walk it, so a reordering would still
// pass the checksum but put old journals' values into the wrong members. Nine floats of 4 bytes
// make the 36 of kSampleBytes.
constexpr float WeighingScaleCapture::*kFields[9] = {
    &WeighingScaleCapture::posX,     &WeighingScaleCapture::posY,        &WeighingScaleCapture::sum,
    &WeighingScaleCapture::TopLeft,  &WeighingScaleCapture::TopRight,    &WeighingScaleCapture::BottomLeft,
    &WeighingScaleCapture::BottomRight, &WeighingScaleCapture::textureX, &WeighingScaleCapture::textureY};

// Shifts make the byte order independent of the machine: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t GetU32(const std::uint8_t* p) {
    // Each byte is widened before its shift; left as a promoted int, a high byte of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutSample(std::uint8_t* p, const WeighingScaleCapture& s) {
    for (float WeighingScaleCapture::*field : kFields) {
        std::uint32_t bits;
        // The bits are copied, not converted, so every float, NaN included, comes back exactly as
        // it was.
        std::memcpy(&bits, &(s.*field), 4);
        PutU32(p, bits);
        p += 4;
    }
}

WeighingScaleCapture GetSample(const std::uint8_t* p) {
    WeighingScaleCapture s;
    for (float WeighingScaleCapture::*field : kFields) {
        const std::uint32_t bits = GetU32(p);
        std::memcpy(&(s.*field), &bits, 4);
        p += 4;
    }
    return s;
}

// The CRC's effect of each possible byte value, worked out at compile time by eight single-bit
// steps, so that Crc32 needs one lookup per byte.
struct CrcTable {
    std::uint32_t entries[256];
    constexpr CrcTable() : entries{} {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};
constexpr CrcTable kCrc;

std::string Describe(int error) { return std::generic_category().message(error); }

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    // Starting from all ones makes leading zero bytes count. A block of zeros is therefore not a
    // valid entry: the checksum of 72 zero bytes is not 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) c = kCrc.entries[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

JournalEntry EncodeJournalEntry(const WeighingScaleCapture& left, const WeighingScaleCapture& right) {
    JournalEntry e;
    PutSample(e.data(), left);
    PutSample(e.data() + CaptureJournalFormat::kSampleBytes, right);
    // The checksum comes last because it covers both samples, bytes 0 to 71.
    PutU32(e.data() + 72, Crc32({e.data(), 72}));
    return e;
}

std::filesystem::path CaptureJournalPath(std::string_view baseName) {
    const std::filesystem::path folder = StorageLayout::DataFolder();
    // Create refuses the empty path with an error of its own, so a caller may pass the result
    // straight on.
    if (folder.empty()) return {};
    return folder / PathFromUtf8(std::string(baseName) + std::string(CaptureJournalFormat::kExtension));
}

// A bad entry is only counted at first, since whether it is damage or the journal's end depends on
// a good entry following. Both feet's lists grow together and stay equally long.
void JournalDecoder::TakeEntry(const std::uint8_t* e) {
    if (Crc32({e, 72}) != GetU32(e + 72)) {
        ++pendingBad_;
        return;
    }
    if (pendingBad_ > 0) {
        // Each damaged slot keeps the last good values, so every later sample keeps its time.
        auto& left = out_.recording.zuoList;
        auto& right = out_.recording.youList;
        // Spans are half-open sample indexes. With 3 samples held and 2 bad entries pending, slots
        // 3 and 4 are filled, the span is 3 to 5, and the good entry becomes sample 5. If no good
        // entry came before, the slots get default samples.
        const auto first = static_cast<std::uint32_t>(left.size());
        const WeighingScaleCapture lastLeft = left.empty() ? WeighingScaleCapture{} : left.back();
        const WeighingScaleCapture lastRight = right.empty() ? WeighingScaleCapture{} : right.back();
        left.insert(left.end(), pendingBad_, lastLeft);
        right.insert(right.end(), pendingBad_, lastRight);
        const auto end = static_cast<std::uint32_t>(left.size());
        out_.damagedSpans.push_back({false, first, end, SilentSpan::Kind::Damaged});
        out_.damagedSpans.push_back({true, first, end, SilentSpan::Kind::Damaged});
    }
    out_.damagedEntries += pendingBad_;
    pendingBad_ = 0;
    out_.recording.zuoList.push_back(GetSample(e));
    out_.recording.youList.push_back(GetSample(e + CaptureJournalFormat::kSampleBytes));
}

// Pieces may split the header or an entry anywhere; headerSeen_ and partial_ carry the state from
// one call to the next. Bytes are counted even after the magic failed to match, so fileBytes stays
// the full amount fed.
void JournalDecoder::Feed(std::span<const std::uint8_t> bytes) {
    out_.fileBytes += bytes.size();
    if (notJournal_) return;
    const std::string_view magic = CaptureJournalFormat::kMagic;
    while (headerSeen_ < magic.size() && !bytes.empty()) {
        if (bytes.front() != static_cast<std::uint8_t>(magic[headerSeen_])) {
            notJournal_ = true;
            return;
        }
        ++headerSeen_;
        bytes = bytes.subspan(1);
    }
    constexpr std::size_t E = CaptureJournalFormat::kEntryBytes;
    // Completes the entry the last piece left open: with 30 bytes kept, the next 46 finish it. A
    // piece too short for that is just added, and the entry waits on.
    if (partialBytes_ > 0) {
        const std::size_t n = std::min(E - partialBytes_, bytes.size());
        std::memcpy(partial_.data() + partialBytes_, bytes.data(), n);
        partialBytes_ += n;
        bytes = bytes.subspan(n);
        if (partialBytes_ < E) return;
        TakeEntry(partial_.data());
        partialBytes_ = 0;
    }
    while (bytes.size() >= E) {
        TakeEntry(bytes.data());
        bytes = bytes.subspan(E);
    }
    if (!bytes.empty()) {
        std::memcpy(partial_.data(), bytes.data(), bytes.size());
        partialBytes_ = bytes.size();
    }
}

void JournalDecoder::Reserve(std::size_t entries) {
    out_.recording.zuoList.reserve(entries);
    out_.recording.youList.reserve(entries);
}

// Call once, after the last Feed: the collected contents are moved out of the decoder. For a wrong
// magic only the byte count and the error are returned.
JournalContents JournalDecoder::Finish() {
    JournalContents out = std::move(out_);
    if (notJournal_) {
        JournalContents bad;
        bad.fileBytes = out.fileBytes;
        bad.error = "not a capture journal";
        return bad;
    }
    out.valid = true;
    // A journal cut inside its header holds no samples yet.
    out.droppedBytes = headerSeen_ < CaptureJournalFormat::kHeaderBytes
                           ? headerSeen_
                           : pendingBad_ * CaptureJournalFormat::kEntryBytes + partialBytes_;
    return out;
}

JournalContents DecodeCaptureJournal(std::span<const std::uint8_t> bytes) {
    JournalDecoder decoder;
    decoder.Feed(bytes);
    return decoder.Finish();
}

std::uint64_t MaxJournalBytes(std::size_t maxSamples) {
    // The torn entry may be at most one byte short of whole. For maxSamples 1 that is 8 + 2 × 76 -
    // 1 = 159: the header, one entry and 75 bytes.
    return CaptureJournalFormat::kHeaderBytes + (std::uint64_t{maxSamples} + 1) * CaptureJournalFormat::kEntryBytes - 1;
}

JournalContents ReadCaptureJournal(const std::filesystem::path& path, std::size_t maxSamples) {
    JournalContents out;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.error = "cannot open " + PathToUtf8(path);
        return out;
    }
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    // Checked before anything is reserved or read, so an oversized file costs no memory. If the
    // size cannot be had, the check inside the read loop still sets the limit.
    if (!sizeError && size > MaxJournalBytes(maxSamples)) {
        out.fileBytes = size;
        out.tooLarge = true;
        out.error = "the journal holds " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(MaxJournalBytes(maxSamples)) + " bytes of the longest capture (" +
                    std::to_string(maxSamples) + " samples)";
        return out;
    }
    JournalDecoder decoder;
    if (!sizeError) {
        const std::size_t entries = static_cast<std::size_t>(size / CaptureJournalFormat::kEntryBytes);
        decoder.Reserve(entries);
    }
    std::vector<char> buffer(CaptureJournalFormat::kEntryBytes * 4096);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last piece is usually short and sets the stream's fail state, yet its bytes count;
        // so gcount decides, not the stream.
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        decoder.Feed({reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::size_t>(got)});
        // A journal that grew while it was read is refused as a long one is.
        if (decoder.BytesFed() > MaxJournalBytes(maxSamples)) {
            out.fileBytes = decoder.BytesFed();
            out.tooLarge = true;
            out.error = "the journal grew beyond the " + std::to_string(MaxJournalBytes(maxSamples)) +
                        " bytes of the longest capture while it was read";
            return out;
        }
    }
    // Reaching the end of the file sets eof and fail but not bad, so this catches real read errors
    // only.
    if (in.bad()) {
        out.error = "cannot read " + PathToUtf8(path);
        return out;
    }
    return decoder.Finish();
}

// ---------------------------------------------------------------------------------------------
// The open journal

namespace {

#ifdef _WIN32
// Others may read the journal but neither write, rename nor delete it (no FILE_SHARE_DELETE): while
// a capture runs, its journal and the data folder holding it cannot be removed from under it (the
// system says the file is in use), so the samples stay recoverable until the data file is written.
int OpenExclusive(const std::filesystem::path& path, int& error) {
    int fd = -1;
    // _O_EXCL makes an existing journal an error instead of overwriting it. _O_BINARY keeps the
    // newline in the magic from being written as two bytes.
    error = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
                      _S_IREAD | _S_IWRITE);
    return error == 0 ? fd : -1;
}
// `done` counts the bytes written even when the call fails, which lets Write keep the entries that
// were completed.
bool WriteAt(int fd, std::uint64_t offset, const std::uint8_t* p, std::size_t n, std::size_t& done, int& error) {
    done = 0;
    if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) {
        error = errno;
        return false;
    }
    while (n > 0) {
        const int w = _write(fd, p, static_cast<unsigned>(n));
        if (w <= 0) {
            // A write that takes nothing sets no errno, so it is reported as a full disk; looping
            // on it might never end.
            error = w < 0 ? errno : ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        done += static_cast<std::size_t>(w);
    }
    return true;
}
int SyncFd(int fd) { return _commit(fd) == 0 ? 0 : errno; }
void CloseFd(int fd) { _close(fd); }
void SyncFolder(const std::filesystem::path&) {}  // NTFS makes the name durable with the file
#else
int OpenExclusive(const std::filesystem::path& path, int& error) {
    // O_EXCL refuses an existing journal. O_CLOEXEC matters for the lock too: a started program
    // that inherited the descriptor would keep it held after this one closed.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // Held until the journal is closed (or the process ends, however it ends).
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close and unlink may change errno. O_EXCL proved the file new, so the
        // unlink removes no earlier recording.
        error = errno;
        close(fd);
        unlink(path.c_str());
        return -1;
    }
    error = 0;
    return fd;
}
bool WriteAt(int fd, std::uint64_t offset, const std::uint8_t* p, std::size_t n, std::size_t& done, int& error) {
    done = 0;
    while (n > 0) {
        const ssize_t w = pwrite(fd, p, n, static_cast<off_t>(offset));
        if (w < 0) {
            // A signal interrupted the call before it wrote anything; the same bytes are tried
            // again.
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (w == 0) {
            error = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        done += static_cast<std::size_t>(w);
        offset += static_cast<std::uint64_t>(w);
    }
    return true;
}
int SyncFd(int fd) {
#if defined(__linux__)
    // fdatasync leaves out metadata such as the modification time but still writes the file size,
    // without which new entries could not be read back.
    return fdatasync(fd) == 0 ? 0 : errno;
#else
    return fsync(fd) == 0 ? 0 : errno;
#endif
}
void CloseFd(int fd) { close(fd); }
// Syncing a file does not by itself make its name in the folder durable; this does. It is best
// effort: a failure is not reported.
void SyncFolder(const std::filesystem::path& path) {
    const std::string folder = path.parent_path().empty() ? std::string(".") : path.parent_path().string();
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
}
#endif

}  // namespace

CaptureJournalFile::~CaptureJournalFile() { Close(); }

// Closes a journal still open and resets the counters, so one object can serve several captures in
// turn.
bool CaptureJournalFile::Create(const std::filesystem::path& path) {
    Close();
    path_ = path;
    entries_ = 0;
    headerWritten_ = false;
    error_.clear();
    if (path.empty()) {
        error_ = "there is no data folder for the journal";
        return false;
    }
    int error = 0;
    fd_ = OpenExclusive(path, error);
    if (fd_ < 0) {
        error_ = "the journal " + FailedWriteText(FileErrorOfErrno(error), PathToUtf8(path), Describe(error));
        return false;
    }
    SyncFolder(path);
    // A failure here does not fail Create: headerWritten_ stays false, and the next Write tries
    // the header again before any entry.
    Write({});  // the header
    return true;
}

// The caller must offer the entries from the returned count onwards next time. Without an open
// journal it returns 0 and leaves the error text as it was.
std::size_t CaptureJournalFile::Write(std::span<const JournalEntry> entries) {
    if (fd_ < 0) return 0;
    int error = 0;
    std::size_t done = 0;
    if (!headerWritten_) {
        const std::string_view magic = CaptureJournalFormat::kMagic;
        if (!WriteAt(fd_, 0, reinterpret_cast<const std::uint8_t*>(magic.data()), magic.size(), done, error)) {
            error_ = "the journal " + FailedWriteText(FileErrorOfErrno(error), PathToUtf8(path_), Describe(error));
            return 0;
        }
        headerWritten_ = true;
    }
    if (entries.empty()) return 0;
    static_assert(sizeof(JournalEntry) == CaptureJournalFormat::kEntryBytes, "entries lie back to back");
    // All entries in one write: a second's worth is one system call.
    const std::uint64_t offset = CaptureJournalFormat::kHeaderBytes + entries_ * CaptureJournalFormat::kEntryBytes;
    const bool ok = WriteAt(fd_, offset, entries.front().data(), entries.size() * CaptureJournalFormat::kEntryBytes,
                            done, error);
    // Rounds down: if 100 bytes got out, 1 entry counts, and the 24 bytes of the next are
    // overwritten by the following Write.
    const std::size_t complete = done / CaptureJournalFormat::kEntryBytes;
    entries_ += complete;
    if (ok)
        error_.clear();
    else
        error_ = "the journal " + FailedWriteText(FileErrorOfErrno(error), PathToUtf8(path_), Describe(error));
    return complete;
}

bool CaptureJournalFile::Sync() {
    if (fd_ < 0) return false;
    if (const int error = SyncFd(fd_); error != 0) {
        error_ = "the journal " + FailedWriteText(FileErrorOfErrno(error), PathToUtf8(path_), "sync: " + Describe(error));
        return false;
    }
    return true;
}

// Closing releases the lock but leaves the file in place. Path, entry count and last error can
// still be read afterwards.
void CaptureJournalFile::Close() {
    if (fd_ < 0) return;
    CloseFd(fd_);
    fd_ = -1;
}

int TryLockJournal(const std::filesystem::path& path) {
#ifdef _WIN32
    int fd = -1;
    if (_wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYWR, 0) != 0) return -1;
    return fd;
#else
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // flock belongs to the opened file, not the process, so this fails even when the journal is
    // being written by this same process. LOCK_NB makes it return at once.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
#endif
}

void UnlockJournal(int handle) {
    if (handle >= 0) CloseFd(handle);
}

// Takes the lock and gives it straight back, so the answer holds only for that moment.
bool JournalInUse(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const int handle = TryLockJournal(path);
    if (handle < 0) return true;
    UnlockJournal(handle);
    return false;
}

std::vector<std::string> RecordingsInProgress(const std::filesystem::path& dataFolder) {
    std::vector<std::string> names;
    std::error_code ec;
    if (dataFolder.empty()) return names;
    // The error code overloads do not throw; a folder that cannot be read, or an error midway,
    // ends the loop with the names found so far.
    for (std::filesystem::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        if (p.extension() != CaptureJournalFormat::kExtension) continue;
        if (JournalInUse(p)) names.push_back(PathToUtf8(p.stem()));
    }
    return names;
}

}  // namespace footstation
