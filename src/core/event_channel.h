#pragma once
// Process-wide event channels: an ordered list of argument-less handlers. Attach and detach never
// modify a list in place; they build a new list and replace the channel's value as a whole, and a
// raise calls the snapshot it read once, so a handler that attaches or detaches during a raise only
// changes later raises. Channels are used on the frame loop only.

#include <functional>
#include <memory>
#include <vector>

namespace footstation {

// One handler: an object and one of its member functions. Two handlers are equal when both the
// object and the member function are the same.
class EventHandler {
public:
    template <class T>
    static EventHandler Of(T* object, void (T::*method)()) {
        EventHandler h;
        h.object_ = object;
        h.call_ = [object, method] { (object->*method)(); };
        auto held = std::make_shared<void (T::*)()>(method);
        h.method_ = held;
        h.sameMethod_ = [held](const std::shared_ptr<const void>& other) {
            return *held == *std::static_pointer_cast<void (T::*const)()>(other);
        };
        h.methodType_ = &typeTag<T>;
        return h;
    }

    void operator()() const { call_(); }

    friend bool operator==(const EventHandler& a, const EventHandler& b) {
        return a.object_ == b.object_ && a.methodType_ == b.methodType_ && a.sameMethod_(b.method_);
    }

private:
    template <class T>
    static inline const char typeTag = 0;

    const void* object_ = nullptr;
    const char* methodType_ = nullptr;
    std::function<void()> call_;
    std::shared_ptr<const void> method_;
    std::function<bool(const std::shared_ptr<const void>&)> sameMethod_;
};

class EventChannel {
public:
    using List = std::vector<EventHandler>;

    // Appends the handler to the end of the list.
    void Attach(const EventHandler& handler) {
        auto next = std::make_shared<List>(*handlers_);
        next->push_back(handler);
        handlers_ = std::move(next);
    }

    // Removes the last occurrence of an equal handler; a handler that is not attached changes nothing.
    void Detach(const EventHandler& handler) {
        const List& now = *handlers_;
        for (auto i = now.size(); i-- > 0;) {
            if (now[i] == handler) {
                auto next = std::make_shared<List>(now);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                handlers_ = std::move(next);
                return;
            }
        }
    }

    template <class T>
    void Attach(T* object, void (T::*method)()) { Attach(EventHandler::Of(object, method)); }
    template <class T>
    void Detach(T* object, void (T::*method)()) { Detach(EventHandler::Of(object, method)); }

    // Calls every handler of the present list once, in attach order, on the calling thread.
    void Raise() const {
        std::shared_ptr<const List> snapshot = handlers_;
        for (const EventHandler& h : *snapshot) h();
    }

    std::size_t Count() const { return handlers_->size(); }
    void Clear() { handlers_ = std::make_shared<List>(); }

private:
    std::shared_ptr<const List> handlers_ = std::make_shared<List>();
};

// A scene-bound event list (a button's click, press or release list): callbacks added in order and
// invoked in that order. Invoking calls a snapshot, like a channel.
class EventList {
public:
    using Callback = std::function<void()>;
    void AddListener(Callback cb) {
        auto next = std::make_shared<std::vector<Callback>>(*callbacks_);
        next->push_back(std::move(cb));
        callbacks_ = std::move(next);
    }
    void RemoveAllListeners() { callbacks_ = std::make_shared<std::vector<Callback>>(); }
    void Invoke() const {
        auto snapshot = callbacks_;
        for (const Callback& cb : *snapshot) cb();
    }
    std::size_t Count() const { return callbacks_->size(); }

private:
    std::shared_ptr<const std::vector<Callback>> callbacks_ = std::make_shared<std::vector<Callback>>();
};

}  // namespace footstation
