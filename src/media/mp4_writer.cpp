#include "media/mp4_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#ifndef _WIN32
#include <unistd.h>
#endif
#ifdef __linux__
#include <sched.h>
#endif

#include "core/frame_loop.h"
#include "media/ffmpeg_log.h"
#include "platform/folders.h"

namespace footstation {
namespace {

constexpr AVRational kTimeBase{1, 90000};  // the encoder's time base: 90 kHz, the usual video clock
constexpr int kMaxSide = 8192;

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

VideoErrorKind KindOfErrno(int e) { return VideoErrorKindOf(FileErrorOfErrno(e)); }

// The cores this process may run on (a process pinned to two of many has two).
int UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::thread::hardware_concurrency());
}

AVPixelFormat AvFormatOf(PixelFormat f) {
    switch (f) {
        case PixelFormat::Bgra: return AV_PIX_FMT_BGRA;
        case PixelFormat::Rgba: return AV_PIX_FMT_RGBA;
        case PixelFormat::Rgb: return AV_PIX_FMT_RGB24;
    }
    return AV_PIX_FMT_BGRA;
}

}  // namespace

// Everything FFmpeg: used on the encoder thread only.
struct Mp4Writer::Encoder {
    std::FILE* file = nullptr;
    int writeErrno = 0;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::int64_t firstNs = -1;
    std::int64_t lastPts = -1;
    std::int64_t frameTicks = 3000;   // one frame in kTimeBase units
    std::int64_t lastSyncPts = 0;

    ~Encoder() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        if (format) avformat_free_context(format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (file) std::fclose(file);
    }

    static int Write(void* opaque, std::uint8_t* data, int size) {
        auto* e = static_cast<Encoder*>(opaque);
        if (e->writeErrno != 0) return AVERROR(e->writeErrno);
        errno = 0;
        if (std::fwrite(data, 1, static_cast<std::size_t>(size), e->file) != static_cast<std::size_t>(size) ||
            std::fflush(e->file) != 0) {
            e->writeErrno = errno != 0 ? errno : EIO;
            return AVERROR(e->writeErrno);
        }
        return size;
    }
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* e = static_cast<Encoder*>(opaque);
        if (whence == AVSEEK_SIZE) return -1;
        if (std::fseek(e->file, static_cast<long>(offset), whence & ~AVSEEK_FORCE) != 0) return AVERROR(errno);
        return std::ftell(e->file);
    }

    // Puts what is written so far on the disk (not just in the system's cache): once a second.
    void Sync() {
        if (!file) return;
        std::fflush(file);
#ifndef _WIN32
        ::fsync(::fileno(file));
#endif
    }

    // In the station's words (platform/file_error.h): the video at `path` was not saved, why,
    // and what the system (or FFmpeg) said while doing `what`.
    VideoError Fail(int code, const std::string& path, const std::string& what) const {
        if (writeErrno != 0)
            return {KindOfErrno(writeErrno), FailedWriteText(FileErrorOfErrno(writeErrno), path,
                                                             what + ": " + std::generic_category().message(writeErrno))};
        // AVERROR(e) is -e for a system error; FFmpeg's own codes classify as a failed write.
        return {KindOfErrno(AVUNERROR(code)), FailedWriteText(FileErrorOfErrno(AVUNERROR(code)), path, what + ": " + AvErrorText(code))};
    }
};

int Mp4Writer::EncoderThreads() { return std::clamp(UsableCores(), 1, kEncoderThreads); }


Mp4Writer::Mp4Writer(const VideoWriterSettings& settings, std::string path)
    : settings_(settings), path_(std::move(path)), encoder_(std::make_unique<Encoder>()) {
    RouteFfmpegLog();
    width_ = settings.width & ~1;
    height_ = settings.height & ~1;
    // The failures that can be told at once; the rest come from the encoder thread.
    if (settings.width < 2 || settings.height < 2 || settings.width > kMaxSide || settings.height > kMaxSide) {
        error_ = VideoError{VideoErrorKind::BadSize, "the encoder cannot take a picture of " +
                                                         std::to_string(settings.width) + " x " +
                                                         std::to_string(settings.height) + " pixels"};
    } else if (!(settings.frameRate > 0.0f) || settings.bitRate <= 0 || !(settings.keyFrameInterval > 0.0f)) {
        error_ = VideoError{VideoErrorKind::BadSize, "frame rate, bit rate and key-frame interval must be above 0"};
    } else if (!avcodec_find_encoder_by_name("libx264")) {
        error_ = VideoError{VideoErrorKind::EncoderMissing, "this build has no H.264 encoder (libx264)"};
    } else if (path_.empty()) {
        error_ = VideoError{VideoErrorKind::FolderMissing, "there is no data root to write the video into"};
    } else {
        const std::filesystem::path folder = PathFromUtf8(path_).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            error_ = VideoError{VideoErrorKind::FolderMissing,
                                FailedWriteText(FileError::FolderMissing, path_, "the video folder " + PathToUtf8(folder) + " does not exist")};
    }
    if (error_) {
        done_ = true;
        result_ = VideoFinish{path_, error_};
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

Mp4Writer::~Mp4Writer() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        finishLoop_ = nullptr;
        pending_.reset();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool Mp4Writer::CommitFrame(std::shared_ptr<const VideoImage> image, std::int64_t timestampNs) {
    if (!image) return false;
    {
        std::lock_guard lock(mutex_);
        if (finishing_ || error_ || queue_.size() >= kQueueFrames) {
            dropped_.fetch_add(1);
            return false;
        }
        queue_.push_back({std::move(image), timestampNs});
    }
    committed_.fetch_add(1);
    wake_.notify_one();
    return true;
}

std::optional<VideoError> Mp4Writer::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void Mp4Writer::SetError(VideoError error) {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = std::move(error);
    queue_.clear();
}

AsyncResult<VideoFinish> Mp4Writer::FinishWriting(FrameLoop& loop) {
    AsyncResult<VideoFinish> result;
    std::lock_guard lock(mutex_);
    if (done_) {
        // Already finished (or never started): the same result, on the next frame.
        const VideoFinish finish = *result_;
        loop.Post([result, finish] { result.Complete(finish); });
        return result;
    }
    if (pending_) return *pending_;
    finishing_ = true;
    finishLoop_ = &loop;
    pending_ = result;
    wake_.notify_all();
    return result;
}

VideoFinish Mp4Writer::FinishAndWait() {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    wake_.notify_all();
    finished_.wait(lock, [this] { return done_; });
    return *result_;
}

void Mp4Writer::Run() {
    Encoder& e = *encoder_;
    bool open = false;
    auto fail = [&](VideoError error) { SetError(std::move(error)); };

    // Open the file and the encoder.
    [&] {
        errno = 0;
        // A new recording's name is never reused: never write over a file that is there.
        const bool exclusive = !std::filesystem::is_character_file(PathFromUtf8(path_));
        e.file = std::fopen(path_.c_str(), exclusive ? "wbx" : "wb");
        if (!e.file) {
            const int err = errno != 0 ? errno : EIO;
            fail({KindOfErrno(err), "cannot create " + path_ + ": " + std::generic_category().message(err)});
            return;
        }
        std::setvbuf(e.file, nullptr, _IOFBF, 1 << 16);
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) {
            fail({VideoErrorKind::EncoderMissing, "this build has no H.264 encoder (libx264)"});
            return;
        }
        if (avformat_alloc_output_context2(&e.format, nullptr, "mp4", nullptr) < 0 || !e.format) {
            fail({VideoErrorKind::WriteFailed, "no MP4 muxer"});
            return;
        }
        e.stream = avformat_new_stream(e.format, nullptr);
        e.codec = avcodec_alloc_context3(codec);
        if (!e.stream || !e.codec) {
            fail({VideoErrorKind::WriteFailed, "out of memory"});
            return;
        }
        AVCodecContext* c = e.codec;
        c->width = width_;
        c->height = height_;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = kTimeBase;
        c->framerate = av_d2q(settings_.frameRate, 100000);
        c->bit_rate = settings_.bitRate;
        c->gop_size = std::max(1, static_cast<int>(std::lround(settings_.keyFrameInterval * settings_.frameRate)));
        c->max_b_frames = 0;
        // Each frame thread holds one frame back; left to itself x264 takes one and a half per
        // core (over twenty on a big machine: most of a second that a kill would lose).
        c->thread_count = EncoderThreads();
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_range = AVCOL_RANGE_MPEG;
        // The MP4 keeps the decoder's set-up in its index (without this its avcC box is empty).
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        e.frameTicks = std::max<std::int64_t>(1, std::llround(kTimeBase.den / settings_.frameRate));
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", kX264Preset, 0);
        av_dict_set(&options, "x264-params", kX264Params, 0);
        int r = avcodec_open2(c, codec, &options);
        av_dict_free(&options);
        if (r < 0) {
            fail({r == AVERROR(EINVAL) ? VideoErrorKind::BadSize : VideoErrorKind::EncoderMissing,
                  "the H.264 encoder does not open: " + AvErrorText(r)});
            return;
        }
        avcodec_parameters_from_context(e.stream->codecpar, c);
        e.stream->time_base = c->time_base;
        e.stream->avg_frame_rate = c->framerate;

        auto* buffer = static_cast<std::uint8_t*>(av_malloc(1 << 16));
        e.io = avio_alloc_context(buffer, 1 << 16, 1, &e, nullptr, &Encoder::Write, &Encoder::Seek);
        if (!e.io) {
            av_free(buffer);
            fail({VideoErrorKind::WriteFailed, "out of memory"});
            return;
        }
        e.format->pb = e.io;
        e.format->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* mux = nullptr;
        // Fragments: a key frame starts one, and none is longer than kFragmentUs. A fragment is
        // written when the next begins, and the encoder and the queue hold a few frames more:
        // a quarter of a second keeps what a kill loses well within a second.
        av_dict_set(&mux, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set(&mux, "frag_duration", std::to_string(kFragmentUs).c_str(), 0);
        av_dict_set(&mux, "flush_packets", "1", 0);
        r = avformat_write_header(e.format, &mux);
        av_dict_free(&mux);
        if (r < 0) {
            fail(e.Fail(r, path_, "the file's header"));
            return;
        }
        e.frame = av_frame_alloc();
        e.packet = av_packet_alloc();
        if (!e.frame || !e.packet) {
            fail({VideoErrorKind::WriteFailed, "out of memory"});
            return;
        }
        e.frame->format = AV_PIX_FMT_YUV420P;
        e.frame->width = width_;
        e.frame->height = height_;
        if (av_frame_get_buffer(e.frame, 0) < 0) {
            fail({VideoErrorKind::WriteFailed, "out of memory"});
            return;
        }
        open = true;
    }();

    // Writes the packets the encoder has ready; false on a failure.
    auto drain = [&]() -> bool {
        for (;;) {
            const int r = avcodec_receive_packet(e.codec, e.packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) {
                fail({VideoErrorKind::WriteFailed, "the encoder failed: " + AvErrorText(r)});
                return false;
            }
            e.packet->duration = e.frameTicks;
            const std::int64_t pts = e.packet->pts;
            av_packet_rescale_ts(e.packet, e.codec->time_base, e.stream->time_base);
            e.packet->stream_index = e.stream->index;
            const int w = av_write_frame(e.format, e.packet);
            av_packet_unref(e.packet);
            if (w < 0) {
                fail(e.Fail(w, path_, "the pictures"));
                return false;
            }
            if (pts - e.lastSyncPts >= kTimeBase.den) {
                e.Sync();
                e.lastSyncPts = pts;
            }
        }
    };

    auto encode = [&](const Item& item) -> bool {
        const VideoImage& img = *item.image;
        e.scaler = sws_getCachedContext(e.scaler, img.width, img.height, AvFormatOf(img.format), width_, height_,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!e.scaler || av_frame_make_writable(e.frame) < 0) {
            fail({VideoErrorKind::BadSize, "cannot convert a " + std::to_string(img.width) + " x " +
                                               std::to_string(img.height) + " camera picture"});
            return false;
        }
        const std::uint8_t* planes[4] = {img.pixels.data(), nullptr, nullptr, nullptr};
        int strides[4] = {img.stride, 0, 0, 0};
        sws_scale(e.scaler, planes, strides, 0, img.height, e.frame->data, e.frame->linesize);
        // The file's time line starts at the first frame; stamps only ever rise. A frame stamped
        // no later than the one before (a camera clock that stepped back) is placed a frame period
        // after it, as a camera at its rate films, not squeezed a tick behind it.
        if (e.firstNs < 0) e.firstNs = item.timestampNs;
        std::int64_t pts = av_rescale(item.timestampNs - e.firstNs, kTimeBase.den, 1000000000LL);
        if (pts <= e.lastPts)
            pts = e.lastPts + std::max<std::int64_t>(1, std::llround(kTimeBase.den / std::max(1.0, static_cast<double>(settings_.frameRate))));
        e.lastPts = pts;
        e.frame->pts = pts;
        const int r = avcodec_send_frame(e.codec, e.frame);
        if (r < 0) {
            fail({VideoErrorKind::WriteFailed, "the encoder failed: " + AvErrorText(r)});
            return false;
        }
        encoded_.fetch_add(1);
        return drain();
    };

    bool healthy = open;
    for (;;) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
            if (queue_.empty()) break;  // finishing, and every frame is written
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        if (healthy) healthy = encode(item);
    }

    std::optional<VideoError> closeError;
    if (open) {
        if (healthy) {
            avcodec_send_frame(e.codec, nullptr);
            healthy = drain();
        }
        const int r = av_write_trailer(e.format);
        if (r < 0 && healthy) closeError = e.Fail(r, path_, "the file's end");
        if (e.io) avio_flush(e.io);
        e.Sync();
        errno = 0;
        if (std::fclose(e.file) != 0 && !closeError && healthy)
            closeError = VideoError{KindOfErrno(errno), FailedWriteText(FileErrorOfErrno(errno), path_,
                                                                        "close: " + std::generic_category().message(errno))};
        e.file = nullptr;
        // A folder removed while recording takes the file with it, although every write worked.
        std::error_code ec;
        if (!closeError && !std::filesystem::exists(PathFromUtf8(path_), ec))
            closeError = VideoError{VideoErrorKind::FolderMissing,
                                    FailedWriteText(FileError::FolderMissing, path_, "the video folder was removed while recording")};
    }
    FrameLoop* loop = nullptr;
    std::optional<AsyncResult<VideoFinish>> pending;
    VideoFinish finish;
    {
        std::lock_guard lock(mutex_);
        if (closeError && !error_) error_ = closeError;
        finish = VideoFinish{path_, error_};
        result_ = finish;
        done_ = true;
        loop = finishLoop_;
        pending = pending_;
    }
    finished_.notify_all();
    if (loop && pending) {
        const AsyncResult<VideoFinish> r = *pending;
        loop->Post([r, finish] { r.Complete(finish); });
    }
}

}  // namespace footstation
