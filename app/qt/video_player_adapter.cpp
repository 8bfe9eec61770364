#include "qt/video_player_adapter.h"

#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <cstring>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/folders.h"

namespace fsqt {
namespace {

// How long a loaded video may take to report its duration before it counts as holding none.
constexpr int kDurationWaitMs = 500;
// How far before the end a seek to the end lands: within the last picture of a video of 20 or
// more pictures a second.
constexpr qint64 kEndMarginMs = 50;

// What a path that is not a regular file is, for the operator.
QString KindOf(std::filesystem::file_type type) {
    switch (type) {
    case std::filesystem::file_type::fifo: return QStringLiteral("a named pipe");
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block: return QStringLiteral("a device");
    case std::filesystem::file_type::directory: return QStringLiteral("a folder");
    case std::filesystem::file_type::socket: return QStringLiteral("a socket");
    default: return QStringLiteral("something else");
    }
}

}  // namespace

VideoPlayerAdapter::VideoPlayerAdapter(QObject* parent) : QObject(parent) {
    connect(&stills_, &StillPictureWorker::pictureReady, this, [this](const QImage& picture, double) { ShowStill(picture); });
    connect(&player_, &QMediaPlayer::mediaStatusChanged, this, &VideoPlayerAdapter::OnMediaStatus);
    connect(&player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        emit playingChanged();
        if (state == QMediaPlayer::PlayingState) Raise(footstation::MediaPlayerEvent::Started, 0);
    });
    connect(&player_, &QMediaPlayer::durationChanged, this, &VideoPlayerAdapter::statusChanged);
    connect(&player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        if (error == QMediaPlayer::NoError) return;
        failed_ = true;
        SetStatus(QStringLiteral("error"), QStringLiteral("The video cannot be played: %1").arg(text));
        Raise(footstation::MediaPlayerEvent::Error, static_cast<int>(error));
    });
}

VideoPlayerAdapter::~VideoPlayerAdapter() {
    // No event may reach a component while the player goes.
    events = nullptr;
    player_.disconnect(this);
}

void VideoPlayerAdapter::setVideoOutput(QObject* output) {
    output_ = output;
    player_.setVideoOutput(output);
    emit videoOutputChanged();
}

VideoPlayerAdapter::State VideoPlayerAdapter::state() const {
    if (status_ == QStringLiteral("loading")) return State::Loading;
    if (status_ == QStringLiteral("ready")) return State::Ready;
    if (status_ == QStringLiteral("missing")) return State::Missing;
    if (status_ == QStringLiteral("error")) return State::Error;
    return State::None;
}

void VideoPlayerAdapter::SetStatus(const QString& status, const QString& error) {
    if (status == status_ && error == errorText_) return;
    status_ = status;
    errorText_ = error;
    emit statusChanged();
}

void VideoPlayerAdapter::OnMediaStatus(QMediaPlayer::MediaStatus status) {
    // A source that failed stays failed (the FFmpeg backend may still report it buffered).
    if (failed_) return;
    switch (status) {
    case QMediaPlayer::LoadingMedia:
        SetStatus(QStringLiteral("loading"), {});
        break;
    case QMediaPlayer::LoadedMedia:
        SetStatus(QStringLiteral("ready"), {});
        // A file cut off before its first fragment opens with nothing to show: no duration comes.
        QTimer::singleShot(kDurationWaitMs, this, [this, source = player_.source()] {
            if (failed_ || player_.source() != source || player_.duration() > 0) return;
            failed_ = true;
            SetStatus(QStringLiteral("error"), QStringLiteral("The video cannot be played: it holds no pictures (cut off at its start?)"));
        });
        break;
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        SetStatus(QStringLiteral("ready"), {});
        break;
    case QMediaPlayer::EndOfMedia:
        Raise(footstation::MediaPlayerEvent::FinishedPlaying, 0);
        break;
    case QMediaPlayer::InvalidMedia:
        failed_ = true;
        SetStatus(QStringLiteral("error"), QStringLiteral("The video cannot be played: %1").arg(player_.errorString()));
        break;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::StalledMedia:
        break;
    }
}

void VideoPlayerAdapter::Raise(footstation::MediaPlayerEvent event, int errorCode) {
    if (!events) return;
    ++raising_;
    events(*this, event, errorCode);
    --raising_;
    if (raising_ == 0 && (pendingSeekMs_ >= 0.0f || pendingPlay_)) {
        // After the notification has returned to the player, not from within it.
        QTimer::singleShot(0, this, [this] {
            const float ms = pendingSeekMs_;
            const bool play = pendingPlay_;
            pendingSeekMs_ = -1.0f;
            pendingPlay_ = false;
            if (ms >= 0.0f) Seek(ms);
            if (play) Play();
        });
    }
}

bool VideoPlayerAdapter::OpenMedia(const std::filesystem::path& path) {
    SetMediaPath(path);
    pausedAtMs_ = -1.0f;
    SetShowsStill(false);
    pendingSeekMs_ = -1.0f;
    pendingPlay_ = false;
    failed_ = false;
    const QString file = QString::fromStdString(footstation::PathToUtf8(path));
    // Only a regular file is opened: a named pipe would block the player, a device is no video.
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (!std::filesystem::is_regular_file(st)) {
        player_.stop();
        player_.setSource(QUrl());
        stills_.Open({});
        const bool missing = st.type() == std::filesystem::file_type::not_found;
        failed_ = !missing;
        SetStatus(missing ? QStringLiteral("missing") : QStringLiteral("error"),
                  missing ? QStringLiteral("The video file is missing: %1").arg(file)
                          : QStringLiteral("The video is not a file but %1: %2").arg(KindOf(st.type()), file));
        return false;
    }
    SetStatus(QStringLiteral("loading"), {});
    stills_.Open(footstation::PathToUtf8(path));
    player_.setSource(QUrl::fromLocalFile(file));
    // Paused: the first picture shows, nothing plays.
    player_.pause();
    return true;
}

void VideoPlayerAdapter::Play() {
    if (player_.source().isEmpty()) return;
    if (raising_ > 0) {
        pendingPlay_ = true;
        return;
    }
    stills_.Drop();
    SetShowsStill(false);
    pausedAtMs_ = -1.0f;
    // The paused seeks went to the player too: it plays on from the last one (playing, it reads
    // the file again from there). A seek asked for after play() could race the backend's reading
    // to the end and leave it with no end of the video.
    player_.play();
}

void VideoPlayerAdapter::Pause() {
    if (!player_.source().isEmpty()) player_.pause();
}

bool VideoPlayerAdapter::IsPlaying() const { return player_.playbackState() == QMediaPlayer::PlayingState; }

void VideoPlayerAdapter::Seek(float timeMs) {
    if (!std::isfinite(timeMs)) return;
    if (timeMs < 0.0f) timeMs = 0.0f;
    // At the very end the player would reach the end of the media and stop: the last picture is
    // shown from a little before it.
    if (player_.duration() > kEndMarginMs && timeMs > static_cast<float>(player_.duration() - kEndMarginMs))
        timeMs = static_cast<float>(player_.duration() - kEndMarginMs);
    if (raising_ > 0) {
        pendingSeekMs_ = timeMs;
        return;
    }
    // A stopped player (at the end of the video) takes the position once paused there.
    if (player_.playbackState() == QMediaPlayer::StoppedState && !player_.source().isEmpty()) player_.pause();
    player_.setPosition(static_cast<qint64>(std::llround(timeMs)));
    if (player_.playbackState() == QMediaPlayer::PlayingState) {
        pausedAtMs_ = -1.0f;
        return;
    }
    // Paused, the picture at the position is the station's own (see still_picture_worker.h): Qt's
    // player shows it only now and then. Qt 6.4's FFmpeg backend stops reading a file for good
    // once it has read it to its end (a short video is read whole soon after it opens); a paused
    // seek then reads one packet, the key frame before the position, and shows nothing new.
    pausedAtMs_ = timeMs;
    stills_.Request(timeMs);
}

void VideoPlayerAdapter::ShowStill(const QImage& picture) {
    // Only while paused: a picture that comes after play went on would stand over the video.
    if (!stillSink_ || pausedAtMs_ < 0.0f || IsPlaying()) return;
    QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly)) return;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(frame.bits(0) + static_cast<qsizetype>(y) * frame.bytesPerLine(0), picture.constScanLine(y),
                    static_cast<std::size_t>(picture.width()) * 4);
    frame.unmap();
    stillSink_->setVideoFrame(frame);
    SetShowsStill(true);
}

void VideoPlayerAdapter::SetShowsStill(bool shows) {
    if (showsStill_ == shows) return;
    showsStill_ = shows;
    emit showsStillChanged();
}

float VideoPlayerAdapter::CurrentTimeMs() const { return static_cast<float>(player_.position()); }

float VideoPlayerAdapter::DurationMs() const { return static_cast<float>(player_.duration()); }

bool VideoPlayerAdapter::HasMediaInfo() const {
    if (failed_) return false;
    switch (player_.mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        return player_.duration() > 0;
    default:
        return false;
    }
}

}  // namespace fsqt
