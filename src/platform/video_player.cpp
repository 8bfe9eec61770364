/*
 * Simulates playback without decoding: OpenMedia takes the duration from the probe, Play arms the
 * clock, and Update moves it on by the loop's frame time until the duration is reached.
 */
#include "platform/video_player.h"

#include <algorithm>

#include "core/frame_loop.h"

namespace footstation {

bool HeadlessVideoPlayer::OpenMedia(const std::filesystem::path& path) {
    SetMediaPath(path);
    playing_ = false;
    startPending_ = false;
    timeMs_ = 0.0;
    const std::optional<float> duration = probe_ ? probe_(path) : std::nullopt;
    hasMedia_ = duration.has_value();
    durationMs_ = duration.value_or(0.0f);
    return hasMedia_;
}

void HeadlessVideoPlayer::Play() {
    if (!hasMedia_ || playing_) return;
    playing_ = true;
    startPending_ = true;
}

void HeadlessVideoPlayer::Seek(float timeMs) {
    ++seekCount;
    if (!hasMedia_) return;
    timeMs_ = std::clamp(static_cast<double>(timeMs), 0.0, static_cast<double>(durationMs_));
}

void HeadlessVideoPlayer::Update() {
    if (!playing_) return;
    if (startPending_) {
        startPending_ = false;
        if (events) events(*this, MediaPlayerEvent::Started, 0);
        if (!playing_) return;  // the handler paused it
    }
    timeMs_ += Loop()->DeltaTime() * 1000.0;
    // With a 100 ms video and 40 ms frames the time goes 40, 80, then 120 cut to 100, which
    // finishes playback.
    if (timeMs_ >= durationMs_) {
        timeMs_ = durationMs_;
        // Cleared before the event, since Play() ignores a playing player: the handler can rewind
        // and play again.
        playing_ = false;
        if (events) events(*this, MediaPlayerEvent::FinishedPlaying, 0);
    }
}

}  // namespace footstation
