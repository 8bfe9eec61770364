/*
 * Stores the mat frames of a recording as a short header followed by records of fixed size, each
 * with its own checksum. The calls on MatFramesWriter only queue jobs; its thread takes them in
 * order, writes the frames to a journal and renames that to the final file when the recording
 * finishes. The queue, the busy flag, the error and the frame count are shared under mutex_, while
 * the open file belongs to the thread alone. ReadMatFrames reads both kinds of file, and
 * RecoverMatJournals uses it to finish the journals of recordings that were cut off.
 */
#include "storage/mat_frames.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

#include "core/log.h"
#include "platform/folders.h"
#include "storage/capture_journal.h"
#include "storage/storage_layout.h"

namespace footstation {
namespace {

// Least significant byte first, whatever the machine's own order, so files can move between
// platforms: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetU32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    // Starts at the last byte, the most significant one: 04 03 02 01 gives back 0x01020304.
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Forces what was written onto the disk.
void SyncFile(std::FILE* file) {
    // Moves the bytes still buffered in the process to the system; the calls below can only force
    // to disk what the system already has.
    std::fflush(file);
#ifdef _WIN32
    _commit(_fileno(file));
#elif defined(__linux__)
    // Leaves out metadata such as the modification time, which is not needed to read the frames
    // back.
    fdatasync(fileno(file));
#else
    fsync(fileno(file));
#endif
}

// A new file to write, never one that exists.
std::FILE* OpenNewFile(const std::filesystem::path& path) {
#ifdef _WIN32
    std::error_code ec;
    // Mode "wb" would empty an existing file, so its presence has to be ruled out first.
    if (std::filesystem::exists(path, ec)) return nullptr;
    return _wfopen(path.c_str(), L"wb");
#else
    // The "x" makes the open itself fail when the file exists, so check and creation are one step.
    return std::fopen(path.c_str(), "wbx");
#endif
}

// Held while the file is written (and by the system until the writer's process ends, however it
// ends), so that recovery in another process leaves a running recording's journal alone.
bool LockForWriting(std::FILE* file) {
#ifdef _WIN32
    (void)file;
    return true;  // an open file is known by InUse's exclusive open failing
#else
    return flock(fileno(file), LOCK_EX | LOCK_NB) == 0;
#endif
}

// Whether another writer holds `path` (see LockForWriting).
bool InUse(const std::filesystem::path& path) {
#ifdef _WIN32
    // An open that shares the file with nobody fails while any other handle has it open.
    int fd = -1;
    // EACCES is how a sharing conflict shows. Other failures, such as a missing file, count as not
    // in use.
    if (_wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYRW, 0) != 0) return errno == EACCES;
    _close(fd);
    return false;
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // The lock belongs to this open of the file, so the test also notices a writer in the same
    // process. If the lock was free, it is taken here and goes again with the fclose.
    const bool held = flock(fileno(file), LOCK_EX | LOCK_NB) != 0;
    std::fclose(file);
    return held;
#endif
}

std::FILE* OpenForRead(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

std::filesystem::path InDataFolder(std::string_view baseName, std::string_view extension) {
    const std::filesystem::path folder = StorageLayout::DataFolder();
    // An empty path tells the caller that there is no place for the file; Run tests for it before
    // creating anything.
    if (folder.empty() || baseName.empty()) return {};
    return folder / PathFromUtf8(std::string(baseName) + std::string(extension));
}

}  // namespace

std::filesystem::path MatFramesPath(std::string_view baseName) { return InDataFolder(baseName, MatFramesFormat::kExtension); }
std::filesystem::path MatFramesJournalPath(std::string_view baseName) {
    return InDataFolder(baseName, MatFramesFormat::kJournalExtension);
}

std::array<std::uint8_t, MatFramesFormat::kHeaderBytes> EncodeMatHeader() {
    std::array<std::uint8_t, MatFramesFormat::kHeaderBytes> h{};
    std::memcpy(h.data(), MatFramesFormat::kMagic.data(), 8);
    // ReadMatFrames compares this count, so a file made for another number of cells is refused
    // instead of being misread. The header bytes not set here stay zero.
    PutU32(h.data() + 8, static_cast<std::uint32_t>(MatFramesFormat::kCells));
    return h;
}

// The record holds the mat number at byte 0, the time at 4 to 11, the cells from 12 and the
// checksum at 1036. Bytes 1 to 3 stay zero but are covered by the checksum, as is everything
// before 1036. ReadMatFrames relies on the same offsets, so the two must change together.
std::array<std::uint8_t, MatFramesFormat::kFrameBytes> EncodeMatFrame(const MatFrame& frame) {
    std::array<std::uint8_t, MatFramesFormat::kFrameBytes> b{};
    b[0] = static_cast<std::uint8_t>(frame.mat);
    // Split into a low and a high half, low first: 5000000000 is stored as 705032704 and 1. The
    // unsigned form keeps the bits of a negative time, which the reader turns back.
    const auto t = static_cast<std::uint64_t>(frame.timeUs);
    PutU32(b.data() + 4, static_cast<std::uint32_t>(t));
    PutU32(b.data() + 8, static_cast<std::uint32_t>(t >> 32));
    std::memcpy(b.data() + 12, frame.cells.data(), MatFramesFormat::kCells);
    PutU32(b.data() + 1036, Crc32(std::span<const std::uint8_t>(b.data(), 1036)));
    return b;
}

MatFramesContents ReadMatFrames(const std::filesystem::path& path) {
    MatFramesContents out;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Tested before opening, because opening a named pipe could block until somebody writes to it.
    if (!std::filesystem::is_regular_file(status)) {
        out.error = ec || status.type() == std::filesystem::file_type::not_found ? "no such file" : "not a regular file";
        return out;
    }
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        out.error = ec.message();
        return out;
    }
    // Limits the memory reserved below, which is worked out from the file's size.
    if (size > MatFramesFormat::kHeaderBytes + MatFramesFormat::kMaxFrames * MatFramesFormat::kFrameBytes) {
        out.error = "larger than the longest recording's mat frames";
        return out;
    }
    std::FILE* file = OpenForRead(path);
    if (!file) {
        out.error = "cannot be opened";
        return out;
    }
    std::array<std::uint8_t, MatFramesFormat::kHeaderBytes> header{};
    if (std::fread(header.data(), 1, header.size(), file) != header.size() ||
        std::memcmp(header.data(), MatFramesFormat::kMagic.data(), 8) != 0 || GetU32(header.data() + 8) != MatFramesFormat::kCells) {
        std::fclose(file);
        out.error = "not a mat file";
        return out;
    }
    out.valid = true;
    // A full header has been read by now, so the subtraction does not wrap. The division rounds
    // down, leaving a torn last record out of the count.
    out.frames.reserve(static_cast<std::size_t>((size - MatFramesFormat::kHeaderBytes) / MatFramesFormat::kFrameBytes));
    std::array<std::uint8_t, MatFramesFormat::kFrameBytes> b{};
    for (;;) {
        const std::size_t got = std::fread(b.data(), 1, b.size(), file);
        if (got < b.size()) {
            // This is 0 when the file ends exactly on a record boundary; RecoverMatJournals cuts
            // off what is counted here.
            out.droppedBytes = got;
            break;
        }
        // Besides a wrong checksum, a mat number other than 0 or 1 marks a record as damaged. All
        // records have the same size, so the next read starts at the next record and one bad
        // record costs only itself.
        if (GetU32(b.data() + 1036) != Crc32(std::span<const std::uint8_t>(b.data(), 1036)) || b[0] > 1) {
            ++out.damagedFrames;
            continue;
        }
        MatFrame f;
        f.mat = b[0];
        f.timeUs = static_cast<std::int64_t>(std::uint64_t{GetU32(b.data() + 4)} | (std::uint64_t{GetU32(b.data() + 8)} << 32));
        std::memcpy(f.cells.data(), b.data() + 12, MatFramesFormat::kCells);
        out.frames.push_back(f);
    }
    std::fclose(file);
    return out;
}

// Run uses the other members as soon as the thread starts, so they have to be initialised before
// thread_.
MatFramesWriter::MatFramesWriter() : thread_([this](std::stop_token stop) { Run(stop); }) {}

// Finishes an open recording and waits for the queue to drain before asking the thread to stop, so
// the last file still gets its final name.
MatFramesWriter::~MatFramesWriter() {
    if (active_) Finish();
    Wait();
    thread_.request_stop();
    wake_.notify_all();
}

void MatFramesWriter::Begin(std::string_view baseName) {
    // Queues the end of the previous recording ahead of the new one. Finish takes mutex_ itself,
    // so the lock below comes only after it.
    if (active_) Finish();
    active_ = true;
    std::lock_guard lock(mutex_);
    jobs_.push_back({Job::Kind::Begin, std::string(baseName), {}});
    wake_.notify_all();
}

// Copies the frame into the queue and returns without touching the disk. Frames outside a Begin
// and Finish pair are ignored.
void MatFramesWriter::Append(const MatFrame& frame) {
    if (!active_) return;
    std::lock_guard lock(mutex_);
    jobs_.push_back({Job::Kind::Frame, {}, frame});
    wake_.notify_all();
}

// Only queues the end: the file has its final name once the thread has handled the job, which Wait
// waits for.
void MatFramesWriter::Finish() {
    if (!active_) return;
    active_ = false;
    std::lock_guard lock(mutex_);
    jobs_.push_back({Job::Kind::Finish, {}, {}});
    wake_.notify_all();
}

bool MatFramesWriter::Wait() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, since a job already taken from it may still be being written;
    // busy_ covers that time.
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
    // The error is that of the recording begun last, because handling a Begin job clears it.
    return error_.empty();
}

std::uint64_t MatFramesWriter::FramesWritten() const {
    std::lock_guard lock(mutex_);
    return written_;
}

std::string MatFramesWriter::LastError() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Handles one job per pass and wakes after syncSeconds without one to sync what is still unsynced.
// The jobs of one recording come in order: Begin, its frames, Finish.
void MatFramesWriter::Run(std::stop_token stop) {
    std::FILE* file = nullptr;
    std::filesystem::path journal, final;
    std::string base;
    bool opened = false;  // the present recording's file was made (or could not be)
    auto lastSync = std::chrono::steady_clock::now();
    // Takes mutex_, so it must not be called with the lock held. The first error is kept, as later
    // ones are often its consequences.
    const auto fail = [&](const std::string& what) {
        Log::Repeated(LogLevel::Error, "mat frames " + base, "mat frames of " + base + ": " + what);
        std::lock_guard lock(mutex_);
        if (error_.empty()) error_ = what;
    };
    bool unsynced = false;  // frames written since the last sync
    // Needs an open file; the callers make sure of it.
    const auto sync = [&] {
        SyncFile(file);
        lastSync = std::chrono::steady_clock::now();
        unsynced = false;
    };
    for (;;) {
        Job job;
        bool idle = false;
        {
            std::unique_lock lock(mutex_);
            // Cleared under the same lock that looks at the queue, so Wait cannot see the thread
            // as idle between two queued jobs.
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
            const auto wait = std::chrono::duration<double>(syncSeconds);
            if (!wake_.wait_for(lock, stop, wait, [&] { return !jobs_.empty(); })) {
                // A stop request ends the loop only once the queue is empty; jobs queued before it
                // are still carried out.
                if (stop.stop_requested() && jobs_.empty()) break;
                idle = true;
            } else {
                job = std::move(jobs_.front());
                jobs_.pop_front();
                busy_ = true;
            }
        }
        // Synced outside the lock: Append on the frame loop never waits for the disk.
        if (idle) {
            // Covers a pause in the frames: without it the last ones would stay unsynced until
            // another frame or the end came.
            if (file && unsynced) sync();
            continue;
        }
        switch (job.kind) {
        case Job::Kind::Begin: {
            if (file) std::fclose(file);
            file = nullptr;
            base = job.baseName;
            opened = false;
            journal = MatFramesJournalPath(base);
            final = MatFramesPath(base);
            std::lock_guard lock(mutex_);
            // Reset here and not in the call to Begin, so the previous recording's jobs, still
            // queued at that time, cannot leave their error or count to the new one.
            error_.clear();
            written_ = 0;
            break;
        }
        case Job::Kind::Frame: {
            // The file is made with the first frame: a recording without mats has none.
            if (!file && !journal.empty() && !opened) {
                // Set before the attempt, so a failure is reported once and not tried again with
                // each frame.
                opened = true;
                file = OpenNewFile(journal);
                if (!file) {
                    fail("cannot create " + PathToUtf8(journal));
                    break;
                }
                // Locked before the header is written, so that RecoverMatJournals in another
                // process passes over the file.
                LockForWriting(file);
                const auto header = EncodeMatHeader();
                if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) fail("cannot write " + PathToUtf8(journal));
            } else if (journal.empty() && !opened) {
                opened = true;
                fail("there is no data folder");
            }
            // Without a file the frame is dropped and not counted.
            if (!file) break;
            const auto bytes = EncodeMatFrame(job.frame);
            if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
                fail("cannot write " + PathToUtf8(journal) + " (is the disk full?)");
                break;
            }
            {
                std::lock_guard lock(mutex_);
                ++written_;
            }
            unsynced = true;
            // While frames keep arriving faster than syncSeconds, the wait above does not time
            // out, so the sync has to happen here.
            if (std::chrono::steady_clock::now() - lastSync > std::chrono::duration<double>(syncSeconds)) sync();
            break;
        }
        case Job::Kind::Finish: {
            // No frame came, or the file could not be made: there is nothing to rename.
            if (!file) break;
            // Synced and closed before the rename, so the final name does not appear ahead of the
            // frames.
            sync();
            const bool closed = std::fclose(file) == 0;
            file = nullptr;
            std::error_code ec;
            if (!closed) {
                fail("cannot write " + PathToUtf8(journal));
            } else if (std::filesystem::exists(final, ec)) {
                // A rename could replace the existing file, so the frames stay under the journal's
                // name.
                fail(PathToUtf8(final) + " exists already: the frames stay in " + PathToUtf8(journal));
            } else {
                std::filesystem::rename(journal, final, ec);
                if (ec) fail("cannot rename " + PathToUtf8(journal) + ": " + ec.message());
            }
            break;
        }
        }
    }
    // A file still open here keeps its journal name, under which RecoverMatJournals can find it.
    if (file) std::fclose(file);
}

// Gives each readable journal that nobody is writing its final name, and returns one line for each
// journal handled. One that cannot be read, or whose final file exists, stays as it is.
std::vector<std::string> RecoverMatJournals() {
    std::vector<std::string> lines;
    const std::filesystem::path folder = StorageLayout::DataFolder();
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return lines;
    const std::string suffix(MatFramesFormat::kJournalExtension);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = PathToUtf8(entry.path().filename());
        // A file named with the suffix alone is passed over too, since it would give an empty base
        // name.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        if (!entry.is_regular_file(ec)) continue;
        const std::string base = name.substr(0, name.size() - suffix.size());
        const std::filesystem::path final = MatFramesPath(base);
        // Tested before anything else is done with the journal: trimming or renaming it under its
        // writer would spoil the recording. It gets no line.
        if (InUse(entry.path())) continue;  // a recording in progress
        if (std::filesystem::exists(final, ec)) {
            lines.push_back("mat frames of " + base + ": " + PathToUtf8(final) + " exists already; its journal is left alone");
            continue;
        }
        const MatFramesContents contents = ReadMatFrames(entry.path());
        if (!contents.valid) {
            lines.push_back("mat frames of " + base + ": the journal cannot be read (" + contents.error + "); left alone");
            continue;
        }
        // A frame cut off at the end goes; the file is then what a finished recording leaves.
        const std::uint64_t keep = std::filesystem::file_size(entry.path(), ec) - contents.droppedBytes;
        // Each step runs only if the one before left no error, so a journal that could not be
        // trimmed keeps its name. Damaged records inside the file are not cut out; ReadMatFrames
        // skips them at each reading.
        if (!ec && contents.droppedBytes > 0) std::filesystem::resize_file(entry.path(), keep, ec);
        if (!ec) std::filesystem::rename(entry.path(), final, ec);
        lines.push_back(ec ? "mat frames of " + base + ": cannot be recovered: " + ec.message()
                           : "mat frames of " + base + " recovered: " + std::to_string(contents.frames.size()) + " frames" +
                                 (contents.damagedFrames ? ", " + std::to_string(contents.damagedFrames) + " damaged skipped" : ""));
    }
    for (const std::string& line : lines) Log::Info(line);
    return lines;
}

}  // namespace footstation
