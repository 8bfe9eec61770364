#pragma once
// The link to the pressure mat. A receive thread waits for the mat's datagrams, finds one frame in
// each, decodes its rows into the present cell values and queues a copy of all 1024 for the
// pressure-image view, which takes one per rendered frame.
//
// Mat frame: 1120 bytes cut out of a datagram, starting at its first row marker. Each row is
//
//   offset in row  length  content
//   0              1       0x5A row marker ('Z')
//   1              1       row index, 0 to 31
//   2              32      cell values of columns 0 to 31, one unsigned byte each
//
// A mat sends 32 such rows after at least one leading byte, so a datagram is at least 1121 bytes.
// The decoder does not rely on the rows' spacing; what it does, byte for byte, is what the mat's
// peers have always done with these datagrams:
//
// - Datagrams shorter than 1120 bytes are ignored.
// - The frame starts at the first 0x5A followed by a byte of at most 0x20 (a 0x5A followed by a
//   larger byte is passed over). No such byte, or one at offset 0: the datagram is ignored. A 0x5A
//   as the datagram's last byte, reached by the search, fails the datagram (logged).
// - Fewer than 1120 bytes from the frame start to the datagram's end fail the datagram (logged).
// - Every 0x5A in the frame starts a row write: r = the next byte; if r <= 31 the up to 32 bytes
//   after it (as far as the frame reaches) become row r's cells. The scan goes on at the byte after
//   the marker, not after the row, so a cell value of 0x5A followed by a value of 31 or less writes
//   that row again from there. A row index above 31 writes nothing, nor does a 0x5A as the frame's
//   last byte (it has no row index inside the frame).
// - Cells that no row of a frame writes keep their values from earlier frames (all 0 at start-up).
//
// Cell list: 1024 values 0..255, index = row × 32 + column.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/bounded_queue.h"
#include "core/component.h"
#include "links/sender_filter.h"
#include "links/udp_receiver.h"

namespace footstation {

constexpr std::size_t kMatFrameBytes = 1120;
constexpr std::size_t kMatColumns = 32;
constexpr std::size_t kMatRows = 32;
constexpr std::size_t kMatCells = kMatRows * kMatColumns;
constexpr std::uint8_t kMatRowMarker = 0x5A;
constexpr std::uint8_t kMatSearchIndexMax = 0x20;  // the frame search accepts an index up to 32

using MatCellList = std::vector<std::int32_t>;  // 1024 cell values, index = row × 32 + column

// A frame as a recording keeps it: its cells, 0 … 255.
using MatFrameCells = std::array<std::uint8_t, 1024>;

enum class MatFrameSearch { Found, None, Failed };

struct MatFrameStart {
    MatFrameSearch result = MatFrameSearch::None;
    std::size_t offset = 0;  // of the first usable row marker, when Found
};

// The frame search: the first 0x5A followed by a byte of at most 0x20. Failed when the search
// reaches a 0x5A as the datagram's last byte.
MatFrameStart FindMatFrameStart(std::span<const std::uint8_t> datagram);

// The row decoder over one frame; writes only the cells that rows of the frame name.
void DecodeMatRows(std::span<const std::uint8_t, kMatFrameBytes> frame, std::span<std::int32_t, kMatCells> cells);

enum class MatDatagramResult {
    Decoded,  // a frame was cut into `frame` and its rows written into `cells`
    Ignored,  // too short, no usable marker, or the marker at offset 0: dropped without a word
    Failed,   // a marker at the last byte or too close to the end: dropped, `why` says why
};

// One datagram, as the link handles it: search, cut `frame` out of it, decode into `cells`.
MatDatagramResult DecodeMatDatagram(std::span<const std::uint8_t> datagram,
                                    std::span<std::uint8_t, kMatFrameBytes> frame,
                                    std::span<std::int32_t, kMatCells> cells, std::string* why = nullptr);

class UDPManager : public Component {
public:
    UDPManager();
    ~UDPManager() override;

    // Settings.
    std::string ip = "0.0.0.0";  // local address to bind; all local addresses by default
    int port = 1010;             // local UDP port
    std::vector<std::string> acceptedSenders = DefaultAcceptedSenders();
    std::string expectedSender;      // the mat's own address ("ADDRESS[:PORT]"); empty: any
    std::size_t queueCapacity = 60;  // about one second of frames at 60 rendered frames a second
    // The system's buffer for datagrams not yet taken: a second of bursts of 1121-byte frames
    // (the system counts about 2 KB of its own per datagram).
    int receiveBufferBytes = 2 << 20;

    // State.
    std::string error;  // "error: " + message when set-up failed
    LinkError failure;  // why set-up failed (code None when it did not)
    BoundedQueue<MatCellList> colorQueue{60};
    std::atomic<bool> isReceive{true};
    // Every frame again, stamped with the time its datagram was taken from the socket (on the
    // frame loop's clock), while someone takes them (a recorder of the mat's frames sets
    // keepStampedFrames): 4 s at 30 frames a second wait, the oldest dropped beyond that.
    std::atomic<bool> keepStampedFrames{false};
    BoundedQueue<MatFrameCells> stampedQueue{120};

    void Start() override;
    void OnDisable() override;

    // The port actually bound (differs from `port` when that is 0), or 0 when not bound.
    std::uint16_t BoundPort() const { return udpClient_.BoundPort(); }
    bool IsRunning() const { return udpClient_.IsRunning(); }

    // Counters, readable from any thread.
    std::uint64_t FrameCount() const { return udpClient_.Delivered(); }               // frames queued
    std::uint64_t IgnoredCount() const { return udpClient_.Ignored(); }               // datagrams without a frame
    std::uint64_t FailedCount() const { return udpClient_.Failed(); }                 // failed receives or frames
    std::uint64_t RejectedSenderCount() const { return udpClient_.RejectedSender(); }  // from senders not accepted
    std::uint64_t DroppedCount() const { return colorQueue.Dropped(); }               // oldest dropped at the cap
    std::uint64_t KernelDroppedCount() const { return udpClient_.KernelDropped(); }   // the system's buffer was full
    const UdpReceiver& Receiver() const { return udpClient_; }

private:
    void Stop();

    // Receive thread only.
    std::array<std::int32_t, kMatCells> colorAList_{};        // the present cell values
    std::array<std::uint8_t, kMatFrameBytes> ReceiveBytes_{};  // the frame of the latest datagram

    UdpReceiver udpClient_;  // the socket, the receive thread and its counters
    const Clock* clock_ = nullptr;  // stamps the datagrams: the frame loop's clock
};

}  // namespace footstation
