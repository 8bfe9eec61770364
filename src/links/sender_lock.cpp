#include "links/sender_lock.h"

namespace footstation {

namespace {
bool Same(const Ipv4Endpoint& a, const Ipv4Endpoint& b) { return a.address == b.address && a.port == b.port; }
}  // namespace

bool SenderLock::Take(const Ipv4Endpoint& sender, std::int64_t nowNs, bool* newConflict) {
    std::lock_guard lock(mutex_);
    if (newConflict) *newConflict = false;
    if (!device_ || Same(*device_, sender) || nowNs - deviceLastNs_ >= silenceNs_) {
        device_ = sender;
        deviceLastNs_ = nowNs;
        if (refused_ && Same(*refused_, sender)) refused_.reset();  // it took over: no conflict
        return true;
    }
    const bool fresh = !refused_ || !Same(*refused_, sender) || nowNs - refusedLastNs_ >= silenceNs_;
    if (newConflict) *newConflict = fresh;
    refused_ = sender;
    refusedLastNs_ = nowNs;
    return false;
}

std::optional<SenderLock::Conflict> SenderLock::ConflictAt(std::int64_t nowNs) const {
    std::lock_guard lock(mutex_);
    if (!device_ || !refused_ || nowNs - refusedLastNs_ >= silenceNs_) return std::nullopt;
    return Conflict{*device_, *refused_};
}

}  // namespace footstation
