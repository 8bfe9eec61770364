/*
 * Decides by address and arrival time which sender a link follows, and keeps the last refusal so
 * that other threads can ask about a conflict.
 */
#include "links/sender_lock.h"

namespace footstation {

bool SenderLock::Take(const Ipv4Endpoint& sender, std::int64_t nowNs, bool* newConflict) {
    std::lock_guard lock(mutex_);
    if (newConflict) *newConflict = false;
    const Ipv4Address address = sender.address;
    // A refusal leaves deviceLastNs_ alone, so a waiting sender cannot prolong its own wait:
    // device last heard at 1.0 s, silence 2 s, another sender gets in from 3.0 s.
    if (!device_ || *device_ == address || nowNs - deviceLastNs_ >= silenceNs_) {
        device_ = address;
        deviceLastNs_ = nowNs;
        if (refused_ && *refused_ == address) refused_.reset();  // it took over: no conflict
        return true;
    }
    // Must be worked out before the refusal below overwrites the previous one.
    const bool fresh = !refused_ || *refused_ != address || nowNs - refusedLastNs_ >= silenceNs_;
    if (newConflict) *newConflict = fresh;
    refused_ = address;
    refusedLastNs_ = nowNs;
    return false;
}

std::optional<SenderLock::Conflict> SenderLock::ConflictAt(std::int64_t nowNs) const {
    std::lock_guard lock(mutex_);
    if (!device_ || !refused_ || nowNs - refusedLastNs_ >= silenceNs_) return std::nullopt;
    return Conflict{*device_, *refused_};
}

}  // namespace footstation
