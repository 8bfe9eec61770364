#pragma once
// The link to one foot plate. A receive thread waits for the plate's datagrams, cuts each into four
// load-cell records and queues them for the frame loop, which takes one list per fixed step.
//
// Plate datagram: four records of seven bytes, no header, no checksum; bytes from 28 on are ignored.
//
//   offset  length  content
//   0       1       record 0 lead byte (not interpreted)
//   1       6       record 0 reading text   (top-left corner)
//   7       1       record 1 lead byte
//   8       6       record 1 reading text   (bottom-left corner)
//   14      1       record 2 lead byte
//   15      6       record 2 reading text   (top-right corner)
//   21      1       record 3 lead byte
//   22      6       record 3 reading text   (bottom-right corner)
//
// The reading text is a signed decimal integer in raw load-cell units; the link only cuts, the
// centre-of-pressure engine parses.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/bounded_queue.h"
#include "core/component.h"
#include "links/sender_filter.h"
#include "links/udp_receiver.h"

namespace fs {

// One load-cell record.
struct WeighingScaleConfig {
    std::int32_t pm = 0;  // not filled by the link
    std::string join;     // the six reading characters, byte for byte
};

using WeighingScaleList = std::vector<WeighingScaleConfig>;  // always four records, datagram order

constexpr std::size_t kScaleDatagramBytes = 28;

// Cuts a datagram into its four records. Returns nullopt (and says why in `error`) for a datagram
// shorter than 28 bytes.
std::optional<WeighingScaleList> CutScaleDatagram(std::span<const std::uint8_t> datagram, std::string* error = nullptr);

class WeighingScale : public Component {
public:
    WeighingScale();
    ~WeighingScale() override;

    // Settings.
    int port = 1010;                       // local UDP port of this plate
    std::string bindAddress = "0.0.0.0";   // local address to bind; all local addresses by default
    std::vector<std::string> acceptedSenders = DefaultAcceptedSenders();
    std::string expectedSender;            // the plate's own address ("ADDRESS[:PORT]"); empty: any
    std::size_t queueCapacity = 50;        // about one second of fixed steps
    int receiveBufferBytes = 1 << 20;      // the system's buffer for datagrams not yet taken

    // State.
    std::string error;  // "error: " + message when set-up failed
    LinkError failure;  // why set-up failed (code None when it did not)
    BoundedQueue<WeighingScaleList> weighingScaleQueue{50};
    std::atomic<bool> isReceive{true};

    void Start() override;
    void OnDisable() override;

    // The port actually bound (differs from `port` when that is 0), or 0 when not bound.
    std::uint16_t BoundPort() const { return udpClient_.BoundPort(); }
    bool IsRunning() const { return udpClient_.IsRunning(); }

    // Counters, readable from any thread.
    std::uint64_t ReceivedCount() const { return udpClient_.Delivered(); }            // datagrams queued
    std::uint64_t RejectedSenderCount() const { return udpClient_.RejectedSender(); }  // from senders not accepted
    std::uint64_t FailedCount() const { return udpClient_.Failed(); }                  // failed receives or cuts
    std::uint64_t DroppedCount() const { return weighingScaleQueue.Dropped(); }        // oldest dropped at the cap
    std::uint64_t KernelDroppedCount() const { return udpClient_.KernelDropped(); }    // the system's buffer was full
    const UdpReceiver& Receiver() const { return udpClient_; }

private:
    void Stop();

    UdpReceiver udpClient_;  // the socket, the receive thread and its counters
};

}  // namespace fs
