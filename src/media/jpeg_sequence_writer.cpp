/*
 * Turns camera images into numbered JPEG files in a folder of their own, with the slow work on one
 * worker thread. The constructor makes the folder and starts the worker; AddImage puts images in a
 * bounded queue, and Run takes them out in order, encodes and writes them. The queue, the stop
 * flags and the first error are shared under one mutex, while the written and dropped counts are
 * atomics. Finish only raises a flag: the worker empties the queue first, then posts the outcome
 * to the frame loop.
 */
#include "media/jpeg_sequence_writer.h"

#include <turbojpeg.h>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

#include <string_view>
#include <system_error>
#include <utility>

#include "core/frame_loop.h"
#include "core/log.h"
#include "platform/folders.h"
#include "storage/new_file.h"

namespace footstation {
namespace {

int TurboFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::Rgb: return TJPF_RGB;
        case PixelFormat::Rgba: return TJPF_RGBA;
        case PixelFormat::Bgra: return TJPF_BGRA;
    }
    // Reached only by a value outside the three cases; it also gives every path a return.
    return TJPF_RGB;
}

// A recording's folder that could not be made.
MediaError FolderErrorOf(const std::error_code& e) {
    switch (FileErrorOf(e)) {
        case FileError::Exists: return MediaError::FolderExists;
        case FileError::NotWritable:
        case FileError::DiskFull: return MediaErrorOf(FileErrorOf(e));
        default: return MediaError::FolderNotCreated;
    }
}

std::vector<unsigned char> Encode(void* encoder, const CameraImage& image, int quality, std::string* error) {
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // With `bytes` null on entry, TurboJPEG allocates the output buffer itself and sets `size` to
    // the length used.
    const int result = tjCompress2(encoder, image.pixels.get(), image.width, static_cast<int>(image.stride),
                                   image.height, TurboFormat(image.format), &bytes, &size, TJSAMP_444, quality, 0);
    std::vector<unsigned char> out;
    if (result == 0 && bytes) {
        out.assign(bytes, bytes + size);
    } else if (error) {
        *error = tjGetErrorStr2(encoder);
    }
    // The buffer is TurboJPEG's, so it goes back through tjFree once its content is copied, and on
    // the failure path too.
    tjFree(bytes);
    return out;
}

// The worker must never take the processor from the frame loop: woken after a long sleep, an
// ordinary thread preempts the thread that woke it (the frame loop, handing over an image) and
// holds its core for a whole encode and write, 3-4 ms measured. A batch thread waits its turn.
void YieldToTheFrameLoop() {
#if defined(__linux__)
    sched_param param{};
    // Linux accepts only priority 0 for SCHED_BATCH.
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
#elif defined(_WIN32)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#endif
}

}  // namespace

// Makes and destroys a compressor for each call, so calls share no state; the recording's worker
// keeps one open and calls Encode directly.
std::vector<unsigned char> EncodeJpeg(const CameraImage& image, int quality, std::string* error) {
    if (image.Empty()) {
        if (error) *error = "empty image";
        return {};
    }
    tjhandle encoder = tjInitCompress();
    if (!encoder) {
        if (error) *error = tjGetErrorStr2(nullptr);
        return {};
    }
    std::vector<unsigned char> out = Encode(encoder, image, quality, error);
    tjDestroy(encoder);
    return out;
}

JpegSequenceWriter::JpegSequenceWriter(FrameLoop& loop, std::string path, int width, int height,
                                       JpegSequenceOptions options)
    : loop_(loop), width_(width), height_(height), options_(options), path_(std::move(path)) {
    // A bare name has an empty parent: "videos/walk" gives "videos", "walk" gives nothing and ends
    // as NoDataRoot.
    const std::filesystem::path videoFolder = PathFromUtf8(path_).parent_path();
    if (videoFolder.empty()) {
        creationError_ = MediaError::NoDataRoot;
        errorMessage_ = "no folder for recordings on this platform: " + path_;
    } else {
        folder_ = PathFromUtf8(path_);
        std::error_code e;
        std::filesystem::create_directories(videoFolder, e);
        // create_directory returns false with `e` clear when the folder is already there. That is
        // why a false result without an error is reported as FolderExists below, and an old
        // recording's folder is never reused.
        const bool created = !e && std::filesystem::create_directory(folder_, e);
        if (!created) {
            creationError_ = e ? FolderErrorOf(e) : MediaError::FolderExists;
            errorMessage_ = "cannot create the folder " + path_ + ": " +
                            (e ? e.message() : std::string("a recording of that name exists"));
        }
    }
    // No lock is needed yet, as the worker that shares `error_` has not started.
    error_ = creationError_;
    if (creationError_ != MediaError::None) {
        Log::Error(errorMessage_);
        return;
    }
    worker_ = std::thread([this] { Run(); });
}

JpegSequenceWriter::~JpegSequenceWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Run leaves only with an empty queue, so this join can wait for the encoding and writing of
    // all images still queued.
    if (worker_.joinable()) worker_.join();
}

bool JpegSequenceWriter::AddImage(CameraImage image, std::int64_t timestampNs) {
    if (image.Empty()) return false;
    std::lock_guard lock(mutex_);
    // Images refused here are not counted as dropped; only a wrong size or a full queue below
    // counts.
    if (finishing_ || stopping_ || error_ != MediaError::None) return false;
    // The image being encoded has left the queue already: with a capacity of 8, eight can wait
    // while a ninth is written, and the next one is dropped.
    if (image.width != width_ || image.height != height_ || queue_.size() >= options_.queueCapacity) {
        dropped_.fetch_add(1);
        return false;
    }
    queue_.push_back({std::move(image), timestampNs});
    wake_.notify_one();
    return true;
}

AsyncResult<WriterOutcome> JpegSequenceWriter::Finish() {
    // A repeated call gets a separate result, completed at once with AlreadyFinished; the first
    // call's result is untouched.
    if (finishCalled_) {
        AsyncResult<WriterOutcome> again;
        again.Complete({path_, MediaError::AlreadyFinished, "the recording " + path_ + " is finished already",
                        written_.load(), dropped_.load()});
        return again;
    }
    finishCalled_ = true;
    if (!worker_.joinable()) {
        // Nothing was ever written: report the creation failure on the next frame, like a finish.
        WriterOutcome outcome{path_, creationError_, errorMessage_, 0, dropped_.load()};
        AsyncResult<WriterOutcome> result = result_;
        // The lambda holds copies and not `this`, so it can still run after the writer is
        // destroyed.
        loop_.Post([result, outcome] { result.Complete(outcome); });
        return result_;
    }
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_all();
    return result_;
}

bool JpegSequenceWriter::Failed() const {
    std::lock_guard lock(mutex_);
    return error_ != MediaError::None;
}

void JpegSequenceWriter::Fail(MediaError error, std::string message) {
    Log::Error(message);
    std::lock_guard lock(mutex_);
    // A later failure is logged above but does not replace the first one, which the outcome
    // reports.
    if (error_ != MediaError::None) return;
    error_ = error;
    errorMessage_ = std::move(message);
}

bool JpegSequenceWriter::WriteOne(const Job& job, void* encoder, std::int64_t number) {
    std::string why;
    const std::vector<unsigned char> bytes =
        encoder ? Encode(encoder, job.image, options_.quality, &why) : std::vector<unsigned char>{};
    // Empty output is the one sign of failure, and covers both a refused encode and an encoder
    // that could not be created.
    if (bytes.empty()) {
        Fail(MediaError::EncodeFailed, "cannot encode image " + std::to_string(number) + " of " + path_ + ": " +
                                           (encoder ? why : std::string(tjGetErrorStr2(nullptr))));
        return false;
    }
    const std::string name = std::to_string(number) + ".jpg";
    const NewFileResult r = CreateNewFile(
        folder_ / name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!r.ok()) {
        Fail(MediaErrorOf(r.status), "cannot write " + path_ + "/" + name + ": " + r.error);
        return false;
    }
    return true;
}

void JpegSequenceWriter::Run() {
    YieldToTheFrameLoop();
    // One encoder for the recording, used on this thread only.
    tjhandle encoder = tjInitCompress();
    std::int64_t number = 0;
    bool failed = false;
    for (;;) {
        Job job;
        bool finish = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !queue_.empty() || finishing_ || stopping_; });
            // The queue is looked at before the flags, so images accepted before Finish or
            // destruction are still handled.
            if (queue_.empty()) {
                finish = finishing_;
                if (!finish) break;  // stopping without a finish
            } else {
                job = std::move(queue_.front());
                queue_.pop_front();
            }
        }
        if (finish) break;
        if (failed) continue;  // drain: after a failure nothing more is written
        // The number advances only after a successful write, so the files run 1, 2, 3 without a
        // gap and the last number equals `written_`.
        if (WriteOne(job, encoder, number + 1)) {
            ++number;
            written_.fetch_add(1);
        } else {
            failed = true;
        }
    }
    if (encoder) tjDestroy(encoder);

    WriterOutcome outcome;
    bool finishing = false;
    {
        std::lock_guard lock(mutex_);
        finishing = finishing_;
        // Copied under the lock, so the error and its message belong together.
        outcome = {path_, error_, errorMessage_, written_.load(), dropped_.load()};
    }
    if (!finishing) return;  // destroyed unfinished: nobody waits for a result
    AsyncResult<WriterOutcome> result = result_;
    loop_.Post([result, outcome] { result.Complete(outcome); });
}

}  // namespace footstation
