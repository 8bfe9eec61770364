#pragma once
// Drives the station's frame loop from the window: one frame of the loop per display frame, on
// the GUI thread, just before Qt Quick renders what that frame changed. The period follows the
// refresh rate of the window's screen (60 Hz when it is unknown).
//
// Why a paced timer and not the window's afterAnimating or frameSwapped signal: a change made
// while Qt Quick is in a frame schedules another frame at once, so one loop frame per rendered
// frame renders every frame twice, and where the swap does not wait for the display (a virtual
// display, a remote desktop) the window renders as fast as the processor allows. A window that is
// minimised or covered renders nothing, but the station must keep sampling and recording. So the
// loop keeps its own pace and Qt Quick renders the frames that changed something. The fixed step
// keeps its own time in the loop (accumulator with capped catch-up): a late frame never changes
// the sampling rate. Between frames the timer also wakes when a fixed step falls due and runs it
// (FrameLoop::RunDueFixedSteps): 60 frames a second against 50 steps leaves every sixth frame
// without a step, and plate data would otherwise wait up to two frames instead of one step.
//
// At most one frame per refresh is presented: what a fixed step between frames changes on the
// screen is shown with the next frame, not in a frame of its own. The driver holds back the
// window's update requests beyond the first in each frame period and asks for one update at the
// next loop frame (where the swap does not wait for the display, Qt Quick would otherwise present
// every change at once: 72–77 frames a second against the loop's 60).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>

class QQuickWindow;

namespace fsqt {

class Station;

class WindowFrameDriver : public QObject {
    Q_OBJECT

public:
    WindowFrameDriver(Station& station, QQuickWindow& window, QObject* parent = nullptr);

    void Start();
    void Stop();

    double PeriodSeconds() const { return periodNs_ * 1e-9; }
    std::int64_t Ticks() const { return ticks_; }
    // Wall time spent in the loop's frames (Station::Tick), in total and the longest, in ns.
    std::int64_t TickNs() const { return tickNs_; }
    std::int64_t LongestTickNs() const { return longestTickNs_; }
    // The longest wall time from the start of one loop frame to the start of the next, in ns: a
    // GUI thread held up (a long frame, a blocking read) shows here whatever the frames cost.
    std::int64_t LongestFrameGapNs() const { return longestGapNs_; }
    // The same from the second loop frame on, never reset (a load at start-up shows here).
    std::int64_t LongestFrameGapSinceStartNs() const { return longestGapEverNs_; }
    // Starts both longest figures afresh (the gap from the next loop frame on).
    void ResetLongestTick() {
        longestTickNs_ = 0;
        longestGapNs_ = 0;
        lastTickStartNs_ = -1;
    }
    // Frames the window presented (counted on the render thread).
    std::int64_t FramesPresented() const { return framesPresented_.load(); }
    // The wall clock (µs since the epoch) when the first frame was presented; 0 before.
    std::int64_t FirstFrameWallUs() const { return firstFrameWallUs_.load(); }

signals:
    // The window presented its first frame.
    void firstFramePresented();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTimer();
    void ScheduleNext();
    void UpdatePeriod();

    Station& station_;
    QQuickWindow& window_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::int64_t periodNs_ = 16'666'667;
    std::int64_t nextNs_ = 0;      // next frame, on clock_
    std::int64_t loopOffsetNs_ = 0;  // loop clock minus clock_
    std::int64_t ticks_ = 0;
    std::int64_t tickNs_ = 0, longestTickNs_ = 0;
    std::int64_t lastTickStartNs_ = -1, longestGapNs_ = 0;  // on clock_; -1: no loop frame yet
    std::int64_t lastTickEverNs_ = -1, longestGapEverNs_ = 0;
    bool updateAllowed_ = true;   // no frame presented yet in this frame period
    bool updateDeferred_ = false;  // an update was held back until the next loop frame
    std::atomic<std::int64_t> framesPresented_{0};
    std::atomic<std::int64_t> firstFrameWallUs_{0};
};

}  // namespace fsqt
