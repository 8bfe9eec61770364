#pragma once
// An asynchronous fetch of a file's whole text that completes on the frame loop. The file is read
// from its path directly (no address is built from it, so names with "#", "%" or blanks are
// read like any other).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "core/routine.h"

namespace footstation {

class FrameLoop;

struct FetchedText {
    std::string text;   // the file's bytes (UTF-8 text), when it was read
    std::string error;  // empty on success; otherwise what went wrong, with the path
    bool missing = false;  // there is nothing at the path (then `error` says so too)
};

class FileFetcher {
public:
    virtual ~FileFetcher() = default;
    // Starts reading `path`; the result completes on the frame loop, never during this call. An
    // empty path fails with an error text.
    virtual AsyncResult<FetchedText> FetchText(const std::filesystem::path& path) = 0;
};

// Reads on one worker thread, in the order asked, and posts each result to the frame loop. The
// destructor waits for the read in progress; results of reads still queued are dropped.
class ThreadFileFetcher final : public FileFetcher {
public:
    explicit ThreadFileFetcher(FrameLoop& loop);
    ~ThreadFileFetcher() override;
    ThreadFileFetcher(const ThreadFileFetcher&) = delete;
    ThreadFileFetcher& operator=(const ThreadFileFetcher&) = delete;

    AsyncResult<FetchedText> FetchText(const std::filesystem::path& path) override;

private:
    struct Job {
        std::filesystem::path path;
        AsyncResult<FetchedText> result;
    };
    void Run();

    FrameLoop& loop_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;  // guarded by mutex_
    std::jthread worker_;
};

// The largest file a fetch reads: beyond it a file is refused before any of it is read.
inline constexpr std::uint64_t kMaxFetchBytes = std::uint64_t{2} << 30;  // 2 GiB

// Reads a whole regular file; the error text names the path and the reason. A named pipe, a
// device or a folder is refused at once, without blocking; so is a file of more than `maxBytes`.
FetchedText ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes = kMaxFetchBytes);

// The station's own small files (settings, protocols, side files, silent spans): at most this long.
inline constexpr std::uint64_t kMaxStationFileBytes = 1 << 20;  // 1 MiB; a few hundred bytes in use

}  // namespace footstation
