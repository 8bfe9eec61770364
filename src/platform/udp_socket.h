#pragma once
// A thin IPv4 UDP socket over BSD sockets and Winsock. Failures throw SocketError with the
// system's message. Close() may be called from any thread: it wakes a receive that is waiting on
// another thread at once (that receive then throws SocketClosed), so a link can stop promptly.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace footstation {

// An IPv4 address in host byte order.
using Ipv4Address = std::uint32_t;

// Parses dotted-decimal text ("192.168.1.20"); nullopt when it is not an IPv4 address.
std::optional<Ipv4Address> ParseIpv4(std::string_view text);
std::string FormatIpv4(Ipv4Address address);

struct Ipv4Endpoint {
    Ipv4Address address = 0;
    std::uint16_t port = 0;
    std::string ToString() const;
    // "HOST:PORT" with a dotted-decimal host or "localhost".
    static std::optional<Ipv4Endpoint> Parse(std::string_view text);
};

constexpr Ipv4Address kAnyAddress = 0;              // 0.0.0.0
constexpr Ipv4Address kLoopbackAddress = 0x7F000001;  // 127.0.0.1

// What kind of failure a socket call met, the same on every platform.
enum class SocketFailure {
    Other,
    AddressInUse,         // the port is taken
    AddressNotAvailable,  // the address is not one of this computer's
    PermissionDenied,
    Closed,               // Close() ended the call
};

class SocketError : public std::runtime_error {
public:
    SocketError(const std::string& message, int code, SocketFailure kind = SocketFailure::Other)
        : std::runtime_error(message), code_(code), kind_(kind) {}
    int code() const { return code_; }
    SocketFailure kind() const { return kind_; }

private:
    int code_;
    SocketFailure kind_;
};

// Thrown by a receive that Close() ended.
class SocketClosed : public SocketError {
public:
    SocketClosed() : SocketError("the socket was closed", 0, SocketFailure::Closed) {}
};

struct ReceivedDatagram {
    std::size_t size = 0;        // bytes placed in the buffer
    bool truncated = false;      // the datagram was longer than the buffer
    Ipv4Endpoint sender;
    // The system's running count of datagrams it dropped for this socket because its receive
    // buffer was full, as of this datagram; only where the system reports it (EnableDropCount).
    std::optional<std::uint32_t> kernelDrops;
};

class UdpSocket {
public:
    // Creates an IPv4 UDP socket; throws SocketError.
    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    void Bind(Ipv4Address address, std::uint16_t port);
    void SetBroadcast(bool on);
    // Asks for a receive buffer of `bytes` (the system may grant less, up to its own limit) and
    // returns what it granted.
    int SetReceiveBufferBytes(int bytes);
    // Has every received datagram carry the system's count of datagrams dropped for a full
    // buffer (Linux: SO_RXQ_OVFL). False where the system does not report them.
    bool EnableDropCount();
    // Receives from `peer` only: the system drops datagrams of every other sender before they
    // reach the socket. Port 0 accepts any port of that address (where the system allows it;
    // false otherwise, and the socket stays unconnected).
    bool ConnectTo(const Ipv4Endpoint& peer);
    // The bound port (the one the system chose when bound to port 0).
    std::uint16_t LocalPort() const;

    // Waits for one datagram (or until Close()). Throws SocketClosed once closed, SocketError on
    // any other failure.
    ReceivedDatagram Receive(std::span<std::uint8_t> buffer);
    // Like Receive, but gives up after `timeoutMs`: nullopt when nothing arrived.
    std::optional<ReceivedDatagram> ReceiveFor(std::span<std::uint8_t> buffer, int timeoutMs);
    // Takes a datagram that is already waiting, without waiting: nullopt when none is.
    std::optional<ReceivedDatagram> TryReceive(std::span<std::uint8_t> buffer);

    void SendTo(std::span<const std::uint8_t> data, const Ipv4Endpoint& to);

    // Thread-safe. Ends a waiting receive and releases the port.
    void Close();
    bool IsClosed() const { return closed_.load(); }

private:
    std::optional<ReceivedDatagram> Wait(std::span<std::uint8_t> buffer, int timeoutMs);
    std::optional<ReceivedDatagram> Take(std::span<std::uint8_t> buffer, bool wait);
    void Enter();
    void Leave();
    void ReleaseIfIdle();
    // Closes the socket and the wake-up handles, once; the caller holds mutex_.
    void ReleaseHandles();

    std::intptr_t fd_ = -1;
    std::intptr_t wakeRead_ = -1;   // POSIX: a pipe's read end; Windows: a loopback UDP socket
    std::intptr_t wakeWrite_ = -1;  // POSIX: the pipe's write end; Windows: unused
    std::uint16_t wakePort_ = 0;    // Windows: the wake socket's port
    std::atomic<bool> closed_{false};
    std::mutex mutex_;
    int receivers_ = 0;
    bool released_ = false;
    bool dropCount_ = false;
};

}  // namespace footstation
