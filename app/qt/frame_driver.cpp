#include "qt/frame_driver.h"

#include <QQuickWindow>
#include <QEvent>
#include <QScreen>
#include <algorithm>
#include <chrono>

#include "core/frame_loop.h"
#include "qt/station.h"

namespace fsqt {

WindowFrameDriver::WindowFrameDriver(Station& station, QQuickWindow& window, QObject* parent)
    : QObject(parent), station_(station), window_(window) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &WindowFrameDriver::OnTimer);
    connect(&window_, &QWindow::screenChanged, this, &WindowFrameDriver::UpdatePeriod);
    // frameSwapped comes on the render thread; only an atomic counter is touched there.
    connect(
        &window_, &QQuickWindow::frameSwapped, this,
        [this] {
            if (framesPresented_.fetch_add(1) == 0) {
                firstFrameWallUs_ = std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
                QMetaObject::invokeMethod(this, &WindowFrameDriver::firstFramePresented, Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
    UpdatePeriod();
    window_.installEventFilter(this);
}

bool WindowFrameDriver::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::UpdateRequest && timer_.isActive()) {
        if (!updateAllowed_) {
            updateDeferred_ = true;
            return true;  // shown with the next loop frame
        }
        updateAllowed_ = false;
    }
    return QObject::eventFilter(watched, event);
}

void WindowFrameDriver::UpdatePeriod() {
    double hz = window_.screen() ? window_.screen()->refreshRate() : 60.0;
    if (!(hz >= 30.0 && hz <= 240.0)) hz = 60.0;
    periodNs_ = static_cast<std::int64_t>(1e9 / hz);
}

void WindowFrameDriver::Start() {
    clock_.start();
    loopOffsetNs_ = station_.Loop().clock().NowNs() - clock_.nsecsElapsed();
    nextNs_ = 0;
    OnTimer();
}

void WindowFrameDriver::Stop() { timer_.stop(); }

void WindowFrameDriver::OnTimer() {
    const std::int64_t now = clock_.nsecsElapsed();
    if (now >= nextNs_) {
        ++ticks_;
        if (lastTickStartNs_ >= 0) longestGapNs_ = std::max(longestGapNs_, now - lastTickStartNs_);
        lastTickStartNs_ = now;
        if (lastTickEverNs_ >= 0) longestGapEverNs_ = std::max(longestGapEverNs_, now - lastTickEverNs_);
        lastTickEverNs_ = now;
        station_.Tick();
        const std::int64_t took = clock_.nsecsElapsed() - now;
        tickNs_ += took;
        longestTickNs_ = std::max(longestTickNs_, took);
        // A new frame period: one presentation again, the held-back one first.
        updateAllowed_ = true;
        if (updateDeferred_) {
            updateDeferred_ = false;
            window_.requestUpdate();
        }
        nextNs_ += periodNs_;
        // Fell behind by more than a frame (a stall): start counting afresh rather than catching
        // up in a burst; the loop's fixed steps catch up on their own.
        if (nextNs_ < now - periodNs_) nextNs_ = now;
    } else {
        station_.Loop().RunDueFixedSteps();
    }
    ScheduleNext();
}

void WindowFrameDriver::ScheduleNext() {
    const std::int64_t now = clock_.nsecsElapsed();
    const std::int64_t stepDue = station_.Loop().NextFixedStepDueNs() - loopOffsetNs_;
    const std::int64_t wake = std::min(nextNs_, stepDue);
    // Round the wait up: a wake a little early would find nothing due and wake again at once.
    const std::int64_t waitMs = std::max<std::int64_t>(0, (wake - now + 999'999) / 1'000'000);
    timer_.start(static_cast<int>(waitMs));
}

}  // namespace fsqt
