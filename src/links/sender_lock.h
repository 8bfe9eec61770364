#pragma once
// One device per link. The first sender of a valid datagram is the link's device; a valid
// datagram from any other sender is refused (and counted) until the device has sent nothing valid
// for `silenceNs`, after which the next sender of a valid datagram becomes the device. So two
// plates set to the same port never interleave their readings: the station keeps following the
// one it had, and says that a second one sends.
//
// A device is its address: a plate (or the bridge in front of it) may send each datagram from
// another source port, and every one of them is the same device. The receive thread decides
// (Take); any thread may read the present conflict. Times are the link's clock (Clock::NowNs).

#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/udp_socket.h"

namespace footstation {

class SenderLock {
public:
    static constexpr std::int64_t kDefaultSilenceNs = 2'000'000'000;

    explicit SenderLock(std::int64_t silenceNs = kDefaultSilenceNs) : silenceNs_(silenceNs) {}

    // Receive thread: whether a valid datagram that `sender` sent at `nowNs` is the device's.
    // `newConflict` (optional) is set when this refusal starts a conflict (none in the last
    // silenceNs, or another sender than the last refused one).
    bool Take(const Ipv4Endpoint& sender, std::int64_t nowNs, bool* newConflict = nullptr);

    struct Conflict {
        Ipv4Address device;   // the address taken
        Ipv4Address refused;  // the last address refused
    };
    // The conflict as of `nowNs`: a sender was refused within the last silenceNs. Any thread.
    std::optional<Conflict> ConflictAt(std::int64_t nowNs) const;

private:
    const std::int64_t silenceNs_;
    mutable std::mutex mutex_;
    std::optional<Ipv4Address> device_;
    std::int64_t deviceLastNs_ = 0;
    std::optional<Ipv4Address> refused_;
    std::int64_t refusedLastNs_ = 0;
};

}  // namespace footstation
