#pragma once
// The review's paused pictures, decoded by the station's own reader (media/video_still.h) on a
// thread of its own: a paused seek in Qt Multimedia's player shows a picture of the place asked
// for only now and then, so the paused review shows its own. Requests replace each other (the
// newest wins, a drag's in-between places are skipped); each result crosses to the GUI thread as a
// queued call and is dropped there when a newer request overtook it.

#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace fsqt {

class StillPictureWorker : public QObject {
    Q_OBJECT
public:
    explicit StillPictureWorker(QObject* parent = nullptr);
    ~StillPictureWorker() override;

    // GUI thread. The video to take pictures from (a path in UTF-8); empty: none.
    void Open(const std::string& path);
    // GUI thread. The picture `ms` into the video is wanted.
    void Request(double ms);
    // GUI thread. No picture asked for so far is wanted any more.
    void Drop() { ++generation_; }

signals:
    // The picture asked for last, `ms` into the video (GUI thread).
    void pictureReady(const QImage& picture, double ms);

private:
    void Run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::string path_;        // under mutex_
    bool reopen_ = false;     // under mutex_: path_ changed
    double wantedMs_ = 0.0;   // under mutex_
    bool wanted_ = false;     // under mutex_: a request waits
    std::atomic<std::uint64_t> generation_{0};  // counts requests; a result answers one
    std::jthread thread_;
};

}  // namespace fsqt
