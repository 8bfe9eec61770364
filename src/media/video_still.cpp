/*
 * Opens a video with FFmpeg and returns the picture shown at a given time as packed RGBA. Open has
 * to succeed first: it sets up the demuxer and decoder and decodes one frame, whose time becomes
 * zero. PictureAt turns seconds into stream ticks and keeps two neighbouring frames, one at or
 * before the time and one after it. It answers from that pair when it can, otherwise decodes on or
 * seeks, and converts the earlier frame last.
 */
#include "media/video_still.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "media/ffmpeg_log.h"

namespace footstation {
namespace {

// How far past the frame decoded last a request may lie and still decode on from there, rather
// than seeking to a key frame: well under the station's key-frame interval of 3 s.
constexpr double kDecodeOnSeconds = 1.0;

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Owns the FFmpeg objects and the decode position. The flags, not the pointers, tell whether held
// and ahead contain a usable frame, since both are allocated once and reused.
struct VideoStillReader::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    double timeBase = 0.0;           // seconds a tick
    std::int64_t first = 0;          // the first frame's time, ticks
    AVFrame* held = nullptr;         // the frame of the last request (time not after it)
    AVFrame* ahead = nullptr;        // the frame after it, when decoded already
    bool haveHeld = false, haveAhead = false;
    bool drained = false;            // the decoder has given its last frame

    // Also runs on a half-built State when Open returns early; these FFmpeg calls accept null
    // pointers.
    ~State() {
        av_frame_free(&held);
        av_frame_free(&ahead);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        sws_freeContext(scaler);
    }

    static std::int64_t TimeOf(const AVFrame* f) {
        return f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    }

    // The next decoded frame into `into`: 1, 0 at the end of the video, < 0 on an error.
    int Next(AVFrame* into) {
        // Asks the decoder for a frame first and feeds it one packet only when it answers EAGAIN,
        // because one packet need not yield one frame.
        for (;;) {
            const int got = avcodec_receive_frame(codec, into);
            if (got == 0) return 1;
            if (got == AVERROR_EOF) {
                drained = true;
                return 0;
            }
            if (got != AVERROR(EAGAIN)) return got;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                // The null packet starts draining: later receives return the remaining frames and
                // then AVERROR_EOF, which ends the loop.
                avcodec_send_packet(codec, nullptr);  // drains the frames it holds
                continue;
            }
            if (packet->stream_index == stream) {
                const int sent = avcodec_send_packet(codec, packet);
                // The decoder keeps its own reference to the data, so the packet is released here
                // before the next read reuses it.
                av_packet_unref(packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) return sent;
            } else {
                av_packet_unref(packet);
            }
        }
    }

    bool Seek(std::int64_t t) {
        // The backward flag lands on a key frame at or before t, from where decoding can start; if
        // that fails, the first frame's time is tried.
        if (av_seek_frame(format, stream, t, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(format, stream, first, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Drops frames from the old position and ends a drain; without it a decoder that reached
        // the end would take no more packets.
        avcodec_flush_buffers(codec);
        haveHeld = haveAhead = drained = false;
        return true;
    }
};

VideoStillReader::VideoStillReader() = default;
// Defined here because unique_ptr needs the complete State to delete it.
VideoStillReader::~VideoStillReader() = default;

bool VideoStillReader::Open(const std::string& path, std::string& error) {
    RouteFfmpegLog();
    auto s = std::make_unique<State>();
    int r = avformat_open_input(&s->format, path.c_str(), nullptr, nullptr);
    if (r < 0) {
        error = "cannot open " + path + ": " + AvErrorText(r);
        return false;
    }
    if ((r = avformat_find_stream_info(s->format, nullptr)) < 0) {
        error = "cannot read " + path + ": " + AvErrorText(r);
        return false;
    }
    s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s->stream < 0) {
        error = path + " holds no video";
        return false;
    }
    const AVStream* stream = s->format->streams[s->stream];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        error = "no decoder for " + std::string(avcodec_get_name(stream->codecpar->codec_id));
        return false;
    }
    s->codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(s->codec, stream->codecpar);
    if ((r = avcodec_open2(s->codec, decoder, nullptr)) < 0) {
        error = "cannot open the decoder: " + AvErrorText(r);
        return false;
    }
    s->packet = av_packet_alloc();
    s->held = av_frame_alloc();
    s->ahead = av_frame_alloc();
    s->timeBase = av_q2d(stream->time_base);
    // The time line starts at the first frame, as the player's does.
    if ((r = s->Next(s->held)) <= 0) {
        error = r == 0 ? path + " holds no pictures" : "a frame does not decode: " + AvErrorText(r);
        return false;
    }
    // Streams may start at a nonzero tick, so requests add this offset and results subtract it.
    s->first = State::TimeOf(s->held);
    s->haveHeld = true;
    // Handed over only after every step succeeded, so a failed Open leaves an earlier open video
    // in place.
    state_ = std::move(s);
    return true;
}

std::optional<StillPicture> VideoStillReader::PictureAt(double seconds, std::string& error) {
    if (!state_) {
        error = "no video is open";
        return std::nullopt;
    }
    State& s = *state_;
    // NaN, either infinity and negative times all become the first picture.
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    // With a time base of 1/15360 and a first tick of 0, 0.05 s becomes tick 768; among frames at
    // 0, 512 and 1024, the one at 512 is the picture.
    const std::int64_t t = s.first + static_cast<std::int64_t>(std::llround(seconds / s.timeBase));
    // The held frame is proven right only by a later frame beyond t, or by the video having ended
    // after it.
    const bool answered = s.haveHeld && State::TimeOf(s.held) <= t && (s.haveAhead ? State::TimeOf(s.ahead) > t : s.drained);
    if (!answered) {
        // The gap is measured from the ahead frame: with that at 2.0 s, a request for 2.9 s
        // decodes on, while one for 3.2 s seeks.
        const bool decodeOn = s.haveHeld && s.haveAhead && State::TimeOf(s.ahead) <= t &&
                              static_cast<double>(t - State::TimeOf(s.ahead)) * s.timeBase < kDecodeOnSeconds;
        if (decodeOn) {
            // Swapping pointers copies no pixels, and the old held frame becomes the buffer for
            // the next decode.
            std::swap(s.held, s.ahead);
            s.haveAhead = false;
        } else if (!s.Seek(t)) {
            error = "the video cannot be sought";
            return std::nullopt;
        }
        // Decodes on until the frame after the time: the one before it is the picture.
        while (!s.haveAhead && !s.drained) {
            // After a seek nothing is held, so the first decoded frame goes straight into held.
            AVFrame* into = s.haveHeld ? s.ahead : s.held;
            const int r = s.Next(into);
            if (r < 0) {
                error = "a frame does not decode: " + AvErrorText(r);
                return std::nullopt;
            }
            if (r == 0) break;
            if (State::TimeOf(into) <= t || !s.haveHeld) {
                // Not after the time (or the very first picture, for a time before it).
                if (into == s.ahead) std::swap(s.held, s.ahead);
                s.haveHeld = true;
                // Nothing earlier was decoded, so this frame is the answer; ahead stays empty.
                if (State::TimeOf(s.held) > t) break;
            } else {
                // The frame past t ends the loop and is kept, so a following request can start
                // from it.
                s.haveAhead = true;
            }
        }
    }
    if (!s.haveHeld) {
        error = "the video holds no picture there";
        return std::nullopt;
    }
    const AVFrame* f = s.held;
    StillPicture picture;
    picture.width = f->width;
    picture.height = f->height;
    picture.timeSeconds = static_cast<double>(State::TimeOf(f) - s.first) * s.timeBase;
    picture.rgba.resize(static_cast<std::size_t>(f->width) * static_cast<std::size_t>(f->height) * 4);
    // Reuses the scaler while size and pixel format stay the same and replaces it when they
    // change.
    s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                    f->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler) {
        error = "the picture cannot be converted";
        return std::nullopt;
    }
    std::uint8_t* planes[1] = {picture.rgba.data()};
    const int strides[1] = {4 * f->width};
    sws_scale(s.scaler, f->data, f->linesize, 0, f->height, planes, strides);
    return picture;
}

}  // namespace footstation
