#pragma once
// A text that one thread replaces as a whole and others read: a reader gets the previous or the
// new text, never a mix of both. The diagnostic receivers' status texts are written by their
// receive threads and read by the frame loop.

#include <mutex>
#include <string>

namespace footstation {

class PublishedText {
public:
    PublishedText() = default;
    PublishedText(const PublishedText&) = delete;
    PublishedText& operator=(const PublishedText&) = delete;

    std::string Get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void Set(std::string text) {
        {
            std::lock_guard lock(mutex_);
            text_.swap(text);
        }
        // the old text is freed here, outside the lock
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

}  // namespace footstation
