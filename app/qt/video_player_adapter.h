#pragma once
// The review's video player on Qt Multimedia (footstation::VideoPlayer over a QMediaPlayer), showing its
// picture in the VideoOutput the scene hands over. The application selects the FFmpeg backend
// before it makes its QApplication: that backend reports exact durations for fragmented MP4 files
// (also for one cut short by a crash) and lands paused seeks where asked.
//
// A file opens paused at its start; a path that is not a regular file (a named pipe, a device, a
// folder) is not opened and is reported as what it is. The started event comes when playback starts, the finish
// when the end of the video is reached, an error event when the file cannot be played. A seek or
// rewind asked for inside an event handler is made after the handler returns: re-seeking within
// the end-of-media notification ends playback again. Events are raised on the GUI thread (the
// frame loop's).

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QVideoSink>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "platform/video_player.h"
#include "qt/still_picture_worker.h"

namespace fsqt {

class VideoPlayerAdapter : public QObject, public footstation::VideoPlayer {
    Q_OBJECT
    QML_ELEMENT
    // The VideoOutput item that shows the picture.
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    // "none" (nothing opened), "loading", "ready", "missing" (no such file), "error" (the log's
    // and the tests' words); `state` is the same as an enum, what the scene compares.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(fsqt::VideoPlayerAdapter::State state READ state NOTIFY statusChanged)
    // Why the video cannot be shown, for the operator; empty when it can.
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double durationMs READ durationMs NOTIFY statusChanged)
    // Where the paused picture goes (a VideoPicture's sink standing over the video), and whether
    // it shows one now: paused after a seek.
    Q_PROPERTY(QVideoSink* stillSink READ stillSink WRITE setStillSink NOTIFY stillSinkChanged)
    Q_PROPERTY(bool showsStill READ showsStill NOTIFY showsStillChanged)

public:
    enum class State { None, Loading, Ready, Missing, Error };
    Q_ENUM(State)

    explicit VideoPlayerAdapter(QObject* parent = nullptr);
    ~VideoPlayerAdapter() override;

    QObject* videoOutput() const { return output_; }
    void setVideoOutput(QObject* output);
    QString status() const { return status_; }
    State state() const;
    QString errorText() const { return errorText_; }
    bool playing() const { return IsPlaying(); }
    double durationMs() const { return DurationMs(); }
    QMediaPlayer& player() { return player_; }
    QVideoSink* stillSink() const { return stillSink_; }
    void setStillSink(QVideoSink* sink) {
        stillSink_ = sink;
        emit stillSinkChanged();
    }
    bool showsStill() const { return showsStill_; }

    // footstation::VideoPlayer
    bool OpenMedia(const std::filesystem::path& path) override;
    void Play() override;
    void Pause() override;
    bool IsPlaying() const override;
    void Seek(float timeMs) override;
    void Rewind() override { Seek(0.0f); }
    float CurrentTimeMs() const override;
    float DurationMs() const override;
    bool HasMediaInfo() const override;

signals:
    void videoOutputChanged();
    void statusChanged();
    void playingChanged();
    void stillSinkChanged();
    void showsStillChanged();

private:
    void Raise(footstation::MediaPlayerEvent event, int errorCode);
    void SetStatus(const QString& status, const QString& error);
    void OnMediaStatus(QMediaPlayer::MediaStatus status);
    void ShowStill(const QImage& picture);
    void SetShowsStill(bool shows);

    QMediaPlayer player_;
    QPointer<QObject> output_;
    QString status_ = QStringLiteral("none");
    QString errorText_;
    bool failed_ = false;  // the present source could not be played (Qt keeps no such flag per source)
    int raising_ = 0;  // > 0 while an event handler runs
    float pendingSeekMs_ = -1.0f;  // asked for inside a handler; made after it
    bool pendingPlay_ = false;     // the same for playing on
    // Paused, the picture of the position comes from the station's own reader and shows in
    // `stillSink`, an item over the video: see still_picture_worker.h.
    StillPictureWorker stills_;
    QPointer<QVideoSink> stillSink_;
    bool showsStill_ = false;
    float pausedAtMs_ = -1.0f;  // where the last paused seek went; < 0: playing since
};

}  // namespace fsqt
