#pragma once
// What the review needs of a video player: open a local file without playing it, play, pause,
// seek and rewind, the present time and the duration in milliseconds, and an event notification
// for the start and the finish of playback. Events arrive on the frame loop.

#include <filesystem>
#include <functional>
#include <optional>

#include "core/component.h"

namespace footstation {

enum class MediaPlayerEvent { Started, FinishedPlaying, Error };

class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;

    // Opens a local video file, paused at its start. False when it cannot be opened (then there is
    // no media information).
    virtual bool OpenMedia(const std::filesystem::path& path) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual bool IsPlaying() const = 0;
    virtual void Seek(float timeMs) = 0;
    virtual void Rewind() = 0;
    virtual float CurrentTimeMs() const = 0;
    virtual float DurationMs() const = 0;
    virtual bool HasMediaInfo() const = 0;

    // The file last given to OpenMedia.
    const std::filesystem::path& MediaPath() const { return mediaPath_; }

    // Called on the frame loop with the player, the event and an error code (0 unless an error).
    std::function<void(VideoPlayer& player, MediaPlayerEvent event, int errorCode)> events;

protected:
    void SetMediaPath(std::filesystem::path path) { mediaPath_ = std::move(path); }

private:
    std::filesystem::path mediaPath_;
};

// A player whose clock is the frame loop: while playing, each frame advances the time by the
// frame's length (so n frames after Play() it is n frame lengths in). The started event comes in
// the first frame of playback, the finish in the frame that reaches the end, where playback
// stops. What a path holds is told by `probe`: the video's duration in ms, or nothing when it
// cannot be opened. Add it to the loop before the components that read it.
class HeadlessVideoPlayer final : public Component, public VideoPlayer {
public:
    using Probe = std::function<std::optional<float>(const std::filesystem::path& path)>;
    explicit HeadlessVideoPlayer(Probe probe) : probe_(std::move(probe)) {}

    bool OpenMedia(const std::filesystem::path& path) override;
    void Play() override;
    void Pause() override { playing_ = false; }
    bool IsPlaying() const override { return playing_; }
    void Seek(float timeMs) override;
    void Rewind() override { Seek(0.0f); }
    float CurrentTimeMs() const override { return static_cast<float>(timeMs_); }
    float DurationMs() const override { return durationMs_; }
    bool HasMediaInfo() const override { return hasMedia_; }

    void Update() override;

    int seekCount = 0;  // seeks so far (tests)

private:
    Probe probe_;
    bool hasMedia_ = false;
    bool playing_ = false;
    bool startPending_ = false;
    double timeMs_ = 0.0;
    float durationMs_ = 0.0f;
};

}  // namespace footstation
