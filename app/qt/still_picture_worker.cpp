/*
 * Decodes paused pictures on a private thread and hands them back to the owner's thread. Open and
 * Request leave their wishes in fields under mutex_ and wake the loop in Run, which copies them
 * out, frees the lock and then does the slow opening and decoding. generation_ ties a picture to
 * the call it answers, so one that has been overtaken is not emitted.
 */
#include "qt/still_picture_worker.h"

#include <QMetaObject>
#include <cstring>
#include <memory>

#include "core/log.h"
#ifdef FOOTSTATION_HAVE_MEDIA
#include "media/video_still.h"
#endif

namespace fsqt {

StillPictureWorker::StillPictureWorker(QObject* parent) : QObject(parent), thread_([this](std::stop_token stop) { Run(stop); }) {}

// The stop request ends the wait in Run. That wait returns its condition's value, so a request
// already waiting is still served before the thread leaves.
StillPictureWorker::~StillPictureWorker() {
    thread_.request_stop();
    wake_.notify_all();
    // The jthread joins; a result still queued for this object is dropped with it by Qt.
}

void StillPictureWorker::Open(const std::string& path) {
    ++generation_;
    {
        std::lock_guard lock(mutex_);
        path_ = path;
        reopen_ = true;
        // A place asked for in the previous video must not be looked up in the new one.
        wanted_ = false;
    }
    wake_.notify_all();
}

void StillPictureWorker::Request(double ms) {
    ++generation_;
    {
        std::lock_guard lock(mutex_);
        wantedMs_ = ms;
        wanted_ = true;
    }
    wake_.notify_all();
}

void StillPictureWorker::Run(std::stop_token stop) {
#ifndef FOOTSTATION_HAVE_MEDIA
    // Without the media layer there is no reader: the paused picture is the player's.
    (void)stop;
#else
    std::unique_ptr<footstation::VideoStillReader> reader;
    std::string openedPath;
    for (;;) {
        double ms = 0.0;
        std::string path;
        bool reopen = false;
        std::uint64_t generation = 0;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [&] { return wanted_ || reopen_; })) return;
            reopen = reopen_;
            path = path_;
            reopen_ = false;
            // Open alone woke the loop: the old reader is closed now, and the new video is opened
            // only when a picture of it is requested.
            if (!wanted_) {
                if (reopen) reader.reset();
                continue;
            }
            ms = wantedMs_;
            wanted_ = false;
            generation = generation_.load();
        }
        // After a failed opening reader stays null, so the next request tries the same path again.
        if (reopen || !reader || openedPath != path) {
            reader.reset();
            openedPath = path;
            if (path.empty()) continue;
            auto opened = std::make_unique<footstation::VideoStillReader>();
            std::string error;
            if (!opened->Open(path, error)) {
                footstation::Log::Warning("review: the paused picture cannot be read: " + error);
                continue;
            }
            reader = std::move(opened);
        }
        if (!reader) continue;
        std::string error;
        const auto picture = reader->PictureAt(ms / 1000.0, error);
        if (!picture) {
            footstation::Log::Warning("review: no paused picture at " + std::to_string(ms) + " ms: " + error);
            continue;
        }
        QImage image(picture->width, picture->height, QImage::Format_RGBA8888);
        // Source rows lie without gaps: at a width of 640, row 2 starts at byte 2 × 640 × 4 =
        // 5120. The target goes through scanLine, which follows QImage's own row length.
        for (int y = 0; y < picture->height; ++y)
            std::memcpy(image.scanLine(y), picture->rgba.data() + static_cast<std::size_t>(y) * picture->width * 4,
                        static_cast<std::size_t>(picture->width) * 4);
        QMetaObject::invokeMethod(
            this,
            [this, image = std::move(image), ms, generation] {
                if (generation == generation_.load()) emit pictureReady(image, ms);
            },
            Qt::QueuedConnection);
    }
#endif
}

}  // namespace fsqt
