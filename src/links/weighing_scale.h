#pragma once
// The link to one foot plate. A receive thread waits for the plate's datagrams, parses each once
// into its four readings and queues them as numbers, stamped with the time they were taken from
// the socket and with the time the plate sent them (estimated from the arrivals, links/
// plate_clock.h), for the frame loop: each fixed step takes every reading that had arrived by its
// own time for the live values, and the recording places each in the sample of its send time.
//
// Only readings are queued: a datagram whose four readings do not all parse is counted as failed
// (and logged, at most 20 lines a second) and never takes a reading's place in the queue. One
// device per plate, known by its address (a plate may send each datagram from another port):
// valid datagrams from a second address are refused while the first sends (links/sender_lock.h),
// and SenderConflict() says so; the lock can be switched off (oneDevicePerPlate).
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
// The reading text is a signed decimal integer in raw load-cell units (links/reading_parser.h).
// The link parses all four; the centre-of-pressure engine turns them into loads.

#include <array>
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
#include "links/plate_clock.h"
#include "links/sender_filter.h"
#include "links/sender_lock.h"
#include "links/udp_receiver.h"

namespace footstation {

// One load-cell record.
struct WeighingScaleConfig {
    std::int32_t pm = 0;  // not filled by the link
    std::string join;     // the six reading characters, byte for byte
};

using WeighingScaleList = std::vector<WeighingScaleConfig>;  // always four records, datagram order

// One datagram's readings as the link queues them.
struct PlateReading {
    // Raw readings in record order: top-left, bottom-left, top-right, bottom-right.
    std::array<std::int32_t, 4> readings{};
    std::int64_t sentNs = 0;   // when the plate sent it, as estimated on the link's clock
    std::int64_t delayNs = 0;  // how much later it arrived than that
    Ipv4Address sender = 0;    // the device's address
    bool doubledRate = false;  // arrived while the plate sent more than 1.5 times its measured rate
};

constexpr std::size_t kScaleDatagramBytes = 28;

// Cuts a datagram into its four records. Returns nullopt (and says why in `error`) for a datagram
// shorter than 28 bytes.
std::optional<WeighingScaleList> CutScaleDatagram(std::span<const std::uint8_t> datagram, std::string* error = nullptr);

// Parses the four readings of a list in record order. Returns nullopt (and says which reading
// and what it held in `error`) when one is not a number.
std::optional<std::array<std::int32_t, 4>> ParseScaleReadings(const WeighingScaleList& list, std::string* error = nullptr);

// Cuts and parses a datagram: its readings (times and sender left 0), or nullopt with `error`.
std::optional<PlateReading> ReadScaleDatagram(std::span<const std::uint8_t> datagram, std::string* error = nullptr);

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
    double senderSilenceSeconds = 2.0;     // a second device is taken once the first sent nothing for this long
    // Only the first device's datagrams are taken (by address, whatever its source port); off,
    // every accepted sender's are (an installation with a relay that sends from several hosts).
    bool oneDevicePerPlate = true;
    double nominalRate = 50.0;             // readings a second assumed until the plate's own is measured
    std::string plateName = "plate";       // how messages name it ("left plate")

    // State.
    std::string error;  // "error: " + message when set-up failed
    LinkError failure;  // why set-up failed (code None when it did not)
    BoundedQueue<PlateReading> weighingScaleQueue{50};
    std::atomic<bool> isReceive{true};

    void Start() override;
    void OnDisable() override;

    // The port actually bound (differs from `port` when that is 0), or 0 when not bound.
    std::uint16_t BoundPort() const { return udpClient_.BoundPort(); }
    bool IsRunning() const { return udpClient_.IsRunning(); }

    // Counters, readable from any thread.
    std::uint64_t ReceivedCount() const { return udpClient_.Delivered(); }            // datagrams queued
    std::uint64_t RejectedSenderCount() const { return udpClient_.RejectedSender(); }  // senders not accepted, second devices
    std::uint64_t FailedCount() const { return udpClient_.Failed(); }                  // failed receives, cuts or readings
    std::uint64_t DroppedCount() const { return weighingScaleQueue.Dropped(); }        // oldest dropped at the cap
    std::uint64_t KernelDroppedCount() const { return udpClient_.KernelDropped(); }    // the system's buffer was full
    const UdpReceiver& Receiver() const { return udpClient_; }

    // While a second device sends valid datagrams to this plate's port (within the last
    // senderSilenceSeconds): "two devices send to the left plate's port: taking A, refusing B";
    // while the plate sends more than 1.5 times its measured rate, that it does (two streams on
    // one address); empty otherwise. Any thread.
    std::string SenderConflict() const;
    // Readings a second the plate's clock runs at, as measured (nominalRate until it is).
    double MeasuredRate() const { return measuredRate_.load(); }
    bool DoubledRate() const { return doubled_.load(); }

private:
    void Stop();
    std::string SenderConflict(bool doubled) const;

    const Clock* clock_ = nullptr;  // stamps the datagrams: the frame loop's clock
    std::unique_ptr<SenderLock> lock_;
    std::unique_ptr<PlateClock> plateClock_;  // receive thread
    std::atomic<double> measuredRate_{50.0};
    std::atomic<bool> doubled_{false};
    std::atomic<int> recentCount_{0};
    std::atomic<Ipv4Address> lastSender_{0};
    UdpReceiver udpClient_;  // the socket, the receive thread and its counters
};

}  // namespace footstation
