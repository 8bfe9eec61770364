#pragma once
// Step routines: C++20 coroutines that run over several frames and resume on the frame loop.
//
//   footstation::Routine Blink(Led& led) {
//       for (;;) { led.on = !led.on; co_await footstation::WaitSeconds(0.5); }
//   }
//   component.StartRoutine(Blink(led));
//
// A routine runs at once up to its first wait, like a call, and is then resumed by the frame loop
// after the frame's per-frame entries whenever its wait is over. Waits: NextFrame(), WaitSeconds(s)
// (frame-loop time), WaitUntil(condition) and Await(result) for an AsyncResult completed on the
// frame loop. A routine that throws ends, and the error goes to the log; what it did before stays.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace footstation {

class FrameLoop;
double FrameLoopTime(const FrameLoop* loop);

// The result of an asynchronous operation (a fetch, a writer's finish). Complete() is called on the
// frame loop; a worker thread posts the completion with FrameLoop::Post.
template <class T>
class AsyncResult {
public:
    AsyncResult() : state_(std::make_shared<State>()) {}
    bool Ready() const { return state_->value.has_value(); }
    const T& Value() const { return *state_->value; }
    void Complete(T value) const { state_->value = std::move(value); }

private:
    struct State {
        std::optional<T> value;
    };
    std::shared_ptr<State> state_;
};

class Routine {
public:
    struct promise_type {
        std::function<bool()> ready;  // empty: resume at the next frame
        std::exception_ptr error;
        const FrameLoop* loop = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().ready = nullptr; }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        const FrameLoop* loop = h.promise().loop;
        const double until = FrameLoopTime(loop) + seconds;
        h.promise().ready = [loop, until] { return FrameLoopTime(loop) >= until; };
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const { h.promise().ready = condition; }
    void await_resume() const noexcept {}
};

template <class T>
struct Await {
    AsyncResult<T> result;
    explicit Await(AsyncResult<T> r) : result(std::move(r)) {}
    bool await_ready() const { return result.Ready(); }
    void await_suspend(Routine::Handle h) const {
        AsyncResult<T> r = result;
        h.promise().ready = [r] { return r.Ready(); };
    }
    T await_resume() const { return result.Value(); }
};

}  // namespace footstation
