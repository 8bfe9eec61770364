#include "platform/file_fetch.h"

#include "core/frame_loop.h"
#include "platform/regular_file.h"

namespace footstation {

FetchedText ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    if (path.empty()) return {{}, "cannot read a file without a path (the platform has no data root)"};
    FetchedText fetched;
    std::size_t size = 0;
    fetched.error = ReadRegularFile(
        path, maxBytes,
        [&](std::size_t n) {
            fetched.text.resize(n);
            return fetched.text.data();
        },
        size);
    fetched.text.resize(fetched.error.empty() ? size : 0);
    std::error_code ec;
    if (!fetched.error.empty() && !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) fetched.missing = true;
    return fetched;
}

ThreadFileFetcher::ThreadFileFetcher(FrameLoop& loop)
    : loop_(loop), worker_([this] { Run(); }) {}

ThreadFileFetcher::~ThreadFileFetcher() {
    // The flag is set under the lock, so the worker cannot miss the wake-up between testing the
    // flag and starting to wait.
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

AsyncResult<FetchedText> ThreadFileFetcher::FetchText(const std::filesystem::path& path) {
    AsyncResult<FetchedText> result;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({path, result});
    }
    wake_.notify_one();
    return result;
}

void ThreadFileFetcher::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        FetchedText fetched = ReadWholeFile(job.path);
        // AsyncResult is completed on the frame loop only; the worker never touches it.
        loop_.Post([result = job.result, fetched = std::move(fetched)]() mutable { result.Complete(std::move(fetched)); });
    }
}

}  // namespace footstation
