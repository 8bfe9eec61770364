/*
 * Reads a video file back through FFmpeg, either as a summary of its packets or as decoded
 * pictures. Both entry points go through OpenVideo, which sets up logging and the allocation limit
 * before it opens the file and picks the video stream. ReadVideoFileInfo walks the packets without
 * decoding, then has ScanBoxes read the MP4 box headers in a second pass with plain file calls.
 * DecodeVideoFile feeds the packets to a decoder and hands each picture to the callback on the
 * calling thread.
 */
#include "media/mp4_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include "media/ffmpeg_log.h"

namespace footstation {
namespace {

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct FormatCloser {
    // avformat_close_input wants the pointer's address so that it can null it; here it nulls only
    // the local parameter.
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;

// The largest block FFmpeg may allocate at once. The demuxer sizes its tables from the file's
// headers: a hostile file of a kilobyte can claim a sample table of gigabytes. A day-long
// recording's tables (2.6 million frames) need a tenth of this.
constexpr std::size_t kMaxFfmpegBlock = std::size_t{256} << 20;

// Opens the file and finds its video stream; -1 with `error` set on failure.
int OpenVideo(const std::string& path, FormatHandle& format, std::string& error) {
    RouteFfmpegLog();
    static std::once_flag capped;
    // The limit is global to libavutil: from here on it binds every FFmpeg allocation in the
    // process, not just this reader's.
    std::call_once(capped, [] { av_max_alloc(kMaxFfmpegBlock); });
    AVFormatContext* f = nullptr;
    int r = avformat_open_input(&f, path.c_str(), nullptr, nullptr);
    if (r < 0) {
        error = "cannot open " + path + ": " + AvErrorText(r);
        return -1;
    }
    // Ownership passes only after a successful open, since a failed one leaves no context to
    // close. From here each early return closes the file through the handle.
    format.reset(f);
    r = avformat_find_stream_info(f, nullptr);
    if (r < 0) {
        error = "cannot read " + path + ": " + AvErrorText(r);
        return -1;
    }
    const int stream = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
        error = path + " holds no video";
        return -1;
    }
    return stream;
}

// Counts the top-level "moof" boxes and tells whether "moov" comes before them.
void ScanBoxes(const std::string& path, VideoFileInfo& info) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    bool moofSeen = false;
    for (;;) {
        std::array<unsigned char, 16> head{};
        // The normal end of the scan: no further full header can be read.
        if (std::fread(head.data(), 1, 8, file) != 8) break;
        // Box sizes are big-endian and include the header: bytes 00 00 00 18 give 24, so after the
        // 8 header bytes the seek below skips 16.
        std::uint64_t size = (std::uint64_t{head[0]} << 24) | (std::uint64_t{head[1]} << 16) |
                             (std::uint64_t{head[2]} << 8) | head[3];
        const std::string type(reinterpret_cast<const char*>(head.data()) + 4, 4);
        std::uint64_t headerSize = 8;
        // A size of 1 means the real size follows the type as a 64-bit number, which makes the
        // header 16 bytes long.
        if (size == 1) {
            if (std::fread(head.data() + 8, 1, 8, file) != 8) break;
            size = 0;
            for (int i = 8; i < 16; ++i) size = (size << 8) | head[static_cast<std::size_t>(i)];
            headerSize = 16;
        }
        if (type == "moof") {
            ++info.fragments;
            moofSeen = true;
        } else if (type == "moov" && !moofSeen) {
            info.indexFirst = true;
        }
        if (size == 0) break;  // to the end of the file
        // A size below the header's would wrap around in the unsigned subtraction, and one beyond
        // `long` cannot be passed to fseek. Either ends the scan with what was found so far.
        if (size < headerSize || size - headerSize > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) break;
        if (std::fseek(file, static_cast<long>(size - headerSize), SEEK_CUR) != 0) break;
    }
    std::fclose(file);
}

}  // namespace

std::optional<VideoFileInfo> ReadVideoFileInfo(const std::string& path, std::string& error) {
    FormatHandle format;
    const int index = OpenVideo(path, format, error);
    if (index < 0) return std::nullopt;
    const AVStream* stream = format->streams[index];
    VideoFileInfo info;
    info.codec = avcodec_get_name(stream->codecpar->codec_id);
    const char* pix = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
    // An unknown pixel format has no name; the null must not reach the std::string.
    info.pixelFormat = pix ? pix : "";
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;

    AVPacket* packet = av_packet_alloc();
    std::int64_t first = AV_NOPTS_VALUE, end = AV_NOPTS_VALUE;
    std::vector<std::int64_t> times;
    while (av_read_frame(format.get(), packet) >= 0) {
        if (packet->stream_index == index) {
            // The presentation time is preferred; the decoding time stands in when a packet has
            // none.
            const std::int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (t != AV_NOPTS_VALUE) {
                if (first == AV_NOPTS_VALUE) first = t;
                times.push_back(t);
                // Keeps the latest end seen, as packets need not come in display order. At a
                // 1/90000 time base, frames at 0 and 3000 lasting 3000 ticks each give 6000, or
                // about 0.067 s.
                end = std::max(end == AV_NOPTS_VALUE ? t : end, t + packet->duration);
            }
            // Packets without any time stamp are counted too, so `frames` can be larger than the
            // number of `frameTimes`.
            ++info.frames;
            if (packet->flags & AV_PKT_FLAG_KEY) ++info.keyFrames;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    const double tb = av_q2d(stream->time_base);
    // `first` is the first stamp in file order, so a frame stored later but shown earlier gets a
    // negative time. When no packet had a stamp, `times` is empty and `first` goes unused.
    for (std::int64_t t : times) info.frameTimes.push_back(static_cast<double>(t - first) * tb);
    if (first != AV_NOPTS_VALUE) info.durationSeconds = static_cast<double>(end - first) * tb;
    // The demuxer of a fragmented file gives packets no duration: the stream's (or the file's)
    // duration includes the last frame's.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        info.durationSeconds = std::max(info.durationSeconds, static_cast<double>(stream->duration) * tb);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        info.durationSeconds = std::max(info.durationSeconds, static_cast<double>(format->duration) / AV_TIME_BASE);
    // If the file cannot be opened again, `fragments` and `indexFirst` keep their defaults.
    ScanBoxes(path, info);
    return info;
}

bool DecodeVideoFile(const std::string& path, const std::function<void(const DecodedFrame&)>& onFrame,
                     std::string& error) {
    FormatHandle format;
    const int index = OpenVideo(path, format, error);
    if (index < 0) return false;
    const AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        error = "no decoder for " + std::string(avcodec_get_name(stream->codecpar->codec_id));
        return false;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // Brings over the codec set-up stored in the file's headers, which an MP4 normally keeps
    // outside its packets; it must be in place before the decoder opens.
    avcodec_parameters_to_context(context, stream->codecpar);
    int r = avcodec_open2(context, codec, nullptr);
    if (r < 0) {
        avcodec_free_context(&context);
        error = "cannot open the decoder: " + AvErrorText(r);
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const double tb = av_q2d(stream->time_base);
    std::int64_t first = AV_NOPTS_VALUE;
    bool ok = true;
    // Takes out all pictures the decoder has ready. One packet may yield none or several, so
    // EAGAIN (needs more input) and end of stream are normal exits; any other error clears `ok`
    // and ends the reading loop.
    auto receive = [&] {
        for (;;) {
            const int got = avcodec_receive_frame(context, frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            if (got < 0) {
                error = "a frame does not decode: " + AvErrorText(got);
                ok = false;
                return;
            }
            const std::int64_t t = frame->best_effort_timestamp;
            if (first == AV_NOPTS_VALUE) first = t;
            // The luma pointer refers to the decoder's frame, which is released right after the
            // call, so the callback must copy what it wants to keep.
            onFrame({static_cast<double>(t - first) * tb, frame->width, frame->height, frame->data[0], frame->linesize[0]});
            av_frame_unref(frame);
        }
    };
    while (ok && av_read_frame(format.get(), packet) >= 0) {
        if (packet->stream_index == index) {
            r = avcodec_send_packet(context, packet);
            if (r < 0) {
                error = "a frame does not decode: " + AvErrorText(r);
                ok = false;
            }
            // Emptying the decoder after each packet leaves it room to accept the next.
            receive();
        }
        av_packet_unref(packet);
    }
    if (ok) {
        // A null packet tells the decoder that the input is over, so it gives up the pictures it
        // was still holding back; without it the last ones could be missing.
        avcodec_send_packet(context, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return ok;
}

}  // namespace footstation
