#pragma once
// The JPEG-sequence writer on TurboJPEG: one folder per recording in the video folder, named by
// the recording's base name with no extension, holding the images as 1.jpg, 2.jpg, … in the order
// they were taken.
//
// Quality 90 with full-resolution colour (4:4:4): the 3D view has thin coloured lines and markers
// on a flat background, which 4:2:0 smears; at 640 × 480 an image is about 30-90 kB, and at about
// 1.5 images a second that is of no weight on the disk.
//
// The frame loop only queues images: encoding and writing run on the writer's own thread behind a
// queue of `queueCapacity` images (an image that finds it full is dropped and counted, the loop
// never waits for the disk). Each file is written under a temporary name and renamed into place,
// never over another. The first failure (a full disk, a refused encode) stops the writing and is
// what Finish() reports; the images written before stay.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_sequence_writer.h"

namespace footstation {

struct JpegSequenceOptions {
    int quality = 90;             // TurboJPEG quality, 1 … 100
    std::size_t queueCapacity = 8;  // images waiting for the worker
};

// Encodes one image as JPEG (TurboJPEG, 4:4:4). Empty with `error` set when it failed.
std::vector<unsigned char> EncodeJpeg(const CameraImage& image, int quality, std::string* error = nullptr);

class JpegSequenceWriter final : public ImageSequenceWriter {
public:
    // Creates the recording's folder `path` (UTF-8; a bare name: no data root), and the video
    // folder above it if it is missing. Runs on the frame loop; `loop` is where Finish() completes.
    JpegSequenceWriter(FrameLoop& loop, std::string path, int width, int height, JpegSequenceOptions options = {});
    // Writes what is queued, then stops the worker.
    ~JpegSequenceWriter() override;

    const std::string& Path() const override { return path_; }
    bool AddImage(CameraImage image, std::int64_t timestampNs) override;
    AsyncResult<WriterOutcome> Finish() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    MediaError CreationError() const { return creationError_; }
    std::int64_t ImagesWritten() const override { return written_.load(); }
    bool Failed() const override;
    std::int64_t ImagesDropped() const { return dropped_.load(); }

private:
    struct Job {
        CameraImage image;
        std::int64_t timestampNs;
    };
    void Run();
    // On the worker: encodes and writes one image; false (with the failure kept) when it failed.
    bool WriteOne(const Job& job, void* encoder, std::int64_t number);
    void Fail(MediaError error, std::string message);

    FrameLoop& loop_;
    const int width_;
    const int height_;
    const JpegSequenceOptions options_;
    std::string path_;
    std::filesystem::path folder_;
    MediaError creationError_ = MediaError::None;
    bool finishCalled_ = false;  // frame loop only

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool finishing_ = false;
    bool stopping_ = false;
    MediaError error_ = MediaError::None;  // first failure, under mutex_
    std::string errorMessage_;
    AsyncResult<WriterOutcome> result_;

    std::atomic<std::int64_t> written_{0};
    std::atomic<std::int64_t> dropped_{0};
    std::thread worker_;  // last: starts after everything it uses
};

// The media recorder of a host with the media libraries: TurboJPEG sequence writers.
class JpegMediaRecorder final : public MediaRecorder {
public:
    JpegSequenceOptions options;
    std::shared_ptr<ImageSequenceWriter> CreateJpegSequenceWriter(FrameLoop& loop, std::string path, int width,
                                                                  int height) override {
        return std::make_shared<JpegSequenceWriter>(loop, std::move(path), width, height, options);
    }
};

}  // namespace footstation
