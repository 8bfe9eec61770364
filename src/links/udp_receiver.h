#pragma once
// What every UDP receiver of the station shares: the socket (bound to a local address and port,
// broadcast on, a large receive buffer), the receive thread and its loop, the sender checks, the
// counters, and a stop that ends a waiting receive at once (the socket is closed under it) and
// joins the thread. Each link brings only its decoding of one datagram.
//
// One pass of the loop waits for a datagram, then takes every datagram already waiting before it
// pauses (once per pass, so an idle link never spins and a busy one never falls behind its
// socket). Each datagram is stamped on the link's clock as it is taken from the socket: the
// consumer takes what arrived by the time it stands for. Once stopped it never opens again, so a disabled link stays closed. Start and Stop are
// called from the frame loop; the decoder and the failure handler run on the receive thread.
//
// Where a datagram can be dropped, and where that is counted:
//   - the system's receive buffer was full              KernelDropped()  (Linux only)
//   - the sender is not the expected one                by the system itself (never reaches the
//                                                       link; see ConnectTo) or RejectedSender()
//   - the sender is outside the accepted networks       RejectedSender()
//   - the decoder refused the sender (a second device)  RejectedSender()
//   - the decoder found nothing to use in it            Ignored()
//   - the decoder refused it, or a receive failed       Failed()

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "links/sender_filter.h"
#include "platform/udp_socket.h"

namespace footstation {

// Why a link failed: a code to act on (and test), and the message to show.
enum class LinkFailure {
    None,
    BadSetting,        // an address, port or sender network that is not one
    AddressInUse,      // the port is taken
    AddressNotLocal,   // the bind address is not one of this computer's
    PermissionDenied,  // the system does not allow this port or address
    SocketFailed,      // any other set-up failure of the socket or the thread
    Closed,            // the stop closed the socket under a waiting receive (the normal end)
    ReceiveFailed,     // a receive failed; the loop goes on
    DatagramTooLong,   // longer than the receive buffer
    BadDatagram,       // the decoder refused the datagram
};

std::string_view LinkFailureName(LinkFailure code);

struct LinkError {
    LinkFailure code = LinkFailure::None;
    std::string message;  // the reason, as the system or the decoder words it
    explicit operator bool() const { return code != LinkFailure::None; }
    // A status text: `prefix` ("error: ", "@@error: ") followed by the message.
    std::string Status(std::string_view prefix) const { return std::string(prefix) + message; }
};

// How one datagram went, as the decoder says.
enum class DatagramOutcome {
    Delivered,  // something was handed on (queued, published)
    Ignored,    // nothing usable in it; dropped without a word
    Failed,     // refused; `why` says why
    Rejected,   // a sender the decoder does not take now; counted with RejectedSender()
};

// One datagram as the decoder gets it.
struct Datagram {
    std::span<const std::uint8_t> bytes;
    bool cut = false;            // longer than the buffer: the rest was lost
    Ipv4Endpoint sender;
    std::int64_t arrivedNs = 0;  // when the link took it from the socket, on the link's clock
};

struct UdpReceiverSettings {
    std::string bindAddress = "0.0.0.0";  // dotted decimal
    int port = 0;
    // Sender networks (CIDR) taken; nullopt takes every sender.
    std::optional<std::vector<std::string>> acceptedSenders;
    // The device's address ("192.168.1.20", or with a port "192.168.1.20:4001"); empty for none.
    // The socket is connected to it, so the system drops every other sender's datagrams.
    std::string expectedSender;
    std::size_t datagramBytes = 2048;        // buffer for one datagram; longer ones are cut
    bool longDatagramFails = false;          // a cut datagram is a failure instead of decoded
    int receiveBufferBytes = 1 << 20;        // asked of the system; it may grant less
    std::chrono::microseconds pause{1000};   // after each pass of the loop
    // Stamps each datagram (Datagram::arrivedNs); must be readable from the receive thread and
    // outlive the receiver. Null: the machine's steady clock.
    const Clock* clock = nullptr;
};

// Parses an expected-sender setting ("ADDRESS" or "ADDRESS:PORT"); nullopt when it is neither.
std::optional<Ipv4Endpoint> ParseExpectedSender(std::string_view text);

class UdpReceiver {
public:
    using Decoder = std::function<DatagramOutcome(const Datagram& datagram, std::string& why)>;
    using FailureHandler = std::function<void(const LinkError& failure)>;

    UdpReceiver() = default;
    ~UdpReceiver() { Stop(); }
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    // Opens the socket and starts the loop, which runs while `run` is true. `decode` gets each
    // datagram from an accepted sender; `onFailure` each failed receive, refused datagram and the
    // final Closed. Returns the set-up failure (nothing stays open then), or None.
    LinkError Start(const UdpReceiverSettings& settings, const std::atomic<bool>& run, Decoder decode,
                    FailureHandler onFailure);
    // Closes the socket (a waiting receive ends at once) and joins the thread. The owner clears
    // its run flag first.
    void Stop();

    bool Stopped() const { return stopped_; }
    bool IsRunning() const { return thread_.joinable() && !stopped_; }
    // The port actually bound (the system's choice when asked for 0), or 0 before.
    std::uint16_t BoundPort() const { return boundPort_.load(); }
    // The receive buffer the system granted, in bytes (0 before start).
    int ReceiveBufferBytes() const { return receiveBufferBytes_.load(); }
    // Whether the system reports its drops for this socket (KernelDropped counts them).
    bool KernelDropsReported() const { return kernelReported_.load(); }

    // Counters, readable from any thread.
    std::uint64_t Delivered() const { return delivered_.load(); }
    std::uint64_t Ignored() const { return ignored_.load(); }
    std::uint64_t Failed() const { return failed_.load(); }
    std::uint64_t RejectedSender() const { return rejected_.load(); }
    std::uint64_t KernelDropped() const { return kernelDropped_.load(); }

private:
    void Loop(const std::atomic<bool>& run);
    void Handle(const ReceivedDatagram& d);

    std::unique_ptr<UdpSocket> socket_;
    std::vector<std::uint8_t> buffer_;  // receive thread only
    Decoder decode_;
    FailureHandler onFailure_;
    std::optional<SenderFilter> filter_;
    std::optional<Ipv4Endpoint> expected_;
    bool longFails_ = false;
    std::chrono::microseconds pause_{0};
    const Clock* clock_ = nullptr;
    std::jthread thread_;
    bool stopped_ = false;
    std::atomic<std::uint16_t> boundPort_{0};
    std::atomic<int> receiveBufferBytes_{0};
    std::atomic<bool> kernelReported_{false};
    std::atomic<std::uint64_t> delivered_{0}, ignored_{0}, failed_{0}, rejected_{0}, kernelDropped_{0};
};

// A failure handler that logs each failure as "<what> on port N: <message>": the closed socket
// (the normal end) as information, everything else as an error, at most 20 lines a second a link
// (Log::Repeated: its summary line counts the rest).
UdpReceiver::FailureHandler LogLinkFailures(std::string what, const UdpReceiver& receiver);

}  // namespace footstation
