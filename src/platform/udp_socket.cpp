/*
 * Sends and receives IPv4 datagrams over one socket, with a second handle whose only job is to
 * wake blocked receivers when the socket is closed. Receive and ReceiveFor go through Wait, which
 * polls both handles and then lets Take read one datagram. Each receiving call is counted between
 * Enter and Leave under mutex_. Close marks the socket closed and sends the wake-up, but the
 * handles are released only when no receiver is left inside, so none of them reads from a
 * descriptor number that has been reused. System errors become SocketError, and receiving on a
 * closed socket throws SocketClosed.
 */
#include "platform/udp_socket.h"

#include <charconv>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace footstation {

std::optional<Ipv4Address> ParseIpv4(std::string_view text) {
    Ipv4Address value = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (p == end || *p != '.') return std::nullopt;
            ++p;
        }
        if (p == end || *p < '0' || *p > '9') return std::nullopt;
        unsigned octet = 0;
        auto r = std::from_chars(p, end, octet);
        // The length check refuses padded parts such as "0001", which the range check alone would
        // let through; "010" passes and means 10.
        if (r.ec != std::errc() || octet > 255 || r.ptr - p > 3) return std::nullopt;
        p = r.ptr;
        value = (value << 8) | octet;
    }
    // Whatever follows the fourth part, such as a space or a fifth part, makes the whole text
    // invalid.
    if (p != end) return std::nullopt;
    return value;
}

std::string FormatIpv4(Ipv4Address a) {
    return std::to_string((a >> 24) & 255) + "." + std::to_string((a >> 16) & 255) + "." +
           std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
}

std::string Ipv4Endpoint::ToString() const { return FormatIpv4(address) + ":" + std::to_string(port); }

// Needs both a host and a port: "localhost:9000" passes, while "localhost", ":9000" and
// "localhost:" give nullopt. Port 0 is accepted.
std::optional<Ipv4Endpoint> Ipv4Endpoint::Parse(std::string_view text) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view host = text.substr(0, colon);
    const std::string_view portText = text.substr(colon + 1);
    unsigned port = 0;
    auto r = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The end pointer check refuses "80x", where from_chars stops early without an error; 70000
    // fits in unsigned and is caught by the range check.
    if (portText.empty() || r.ec != std::errc() || r.ptr != portText.data() + portText.size() || port > 65535)
        return std::nullopt;
    std::optional<Ipv4Address> address = host == "localhost" ? std::optional<Ipv4Address>(kLoopbackAddress) : ParseIpv4(host);
    if (!address) return std::nullopt;
    return Ipv4Endpoint{*address, static_cast<std::uint16_t>(port)};
}

namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
constexpr NativeSocket kInvalid = INVALID_SOCKET;
int LastError() { return WSAGetLastError(); }
std::string ErrorText(int code) {
    // The errors a link meets in the field read as they do on the other platforms (the status
    // text and the log say the same everywhere); Windows words them otherwise, in the user's
    // language, and Wine has no text for them at all.
    switch (code) {
        case WSAEADDRINUSE: return "Address already in use";
        case WSAEADDRNOTAVAIL: return "Cannot assign requested address";
        case WSAEACCES: return "Permission denied";
        case WSAENETUNREACH: return "Network is unreachable";
        case WSAEHOSTUNREACH: return "No route to host";
        case WSAEMSGSIZE: return "Message too long";
        default: break;
    }
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, which
    // is why it must be freed with LocalFree. The pointer stays null when there is no text for the
    // code.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = text ? text : ("Winsock error " + std::to_string(code));
    if (text) LocalFree(text);
    // System messages end in a full stop and a line break; both go, since Fail appends more text
    // on the same line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}
void CloseNative(NativeSocket s) { closesocket(s); }

struct WinsockStartup {
    WinsockStartup() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockStartup() { WSACleanup(); }
};
// The static is constructed on the first call only, even with several threads, and its destructor
// runs WSACleanup at program exit. Winsock calls fail before WSAStartup, so this must come before
// the first socket call.
void EnsureWinsock() { static WinsockStartup startup; }
#else
using NativeSocket = int;
constexpr NativeSocket kInvalid = -1;
int LastError() { return errno; }
std::string ErrorText(int code) { return std::strerror(code); }
void CloseNative(NativeSocket s) { ::close(s); }
void EnsureWinsock() {}
#endif

NativeSocket Native(std::intptr_t fd) { return static_cast<NativeSocket>(fd); }

// Sorts system codes into kinds a caller can act on without knowing the platform; other codes give
// Other, and the exception still carries the number.
SocketFailure KindOf(int code) {
#ifdef _WIN32
    switch (code) {
        case WSAEADDRINUSE: return SocketFailure::AddressInUse;
        case WSAEADDRNOTAVAIL: return SocketFailure::AddressNotAvailable;
        case WSAEACCES: return SocketFailure::PermissionDenied;
        default: return SocketFailure::Other;
    }
#else
    switch (code) {
        case EADDRINUSE: return SocketFailure::AddressInUse;
        case EADDRNOTAVAIL: return SocketFailure::AddressNotAvailable;
        case EACCES:
        case EPERM: return SocketFailure::PermissionDenied;
        default: return SocketFailure::Other;
    }
#endif
}

[[noreturn]] void Fail(const std::string& what) {
    const int code = LastError();
    throw SocketError(ErrorText(code) + " (" + what + ")", code, KindOf(code));
}

// Addresses and ports are in host byte order everywhere else here; this is where they change to
// network order.
sockaddr_in ToSockaddr(Ipv4Address address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

}  // namespace

UdpSocket::UdpSocket() {
    EnsureWinsock();
    NativeSocket s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == kInvalid) Fail("socket");
    fd_ = static_cast<std::intptr_t>(s);
#ifdef _WIN32
    // Winsock polls sockets only: the wake-up is a datagram to a loopback socket of our own.
    NativeSocket w = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (w == kInvalid) {
        CloseNative(s);
        Fail("socket");
    }
    // Port 0 lets the system pick a free port; getsockname then writes it into `sa`, and Close
    // sends the wake-up there.
    sockaddr_in sa = ToSockaddr(kLoopbackAddress, 0);
    int len = sizeof sa;
    if (::bind(w, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::getsockname(w, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        CloseNative(w);
        CloseNative(s);
        Fail("wake-up socket");
    }
    wakeRead_ = static_cast<std::intptr_t>(w);
    wakePort_ = ntohs(sa.sin_port);
#else
    // A pipe can be polled together with the socket. Its write end is made non-blocking because
    // Close writes to it while holding mutex_.
    int fds[2];
    if (::pipe(fds) != 0) {
        CloseNative(s);
        Fail("pipe");
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    ::fcntl(s, F_SETFD, FD_CLOEXEC);
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
#endif
}

UdpSocket::~UdpSocket() {
    Close();
    std::lock_guard lock(mutex_);
    // Only still held when a receiver is inside Wait(), which the owner must not allow.
    if (!released_) ReleaseHandles();
}

void UdpSocket::Bind(Ipv4Address address, std::uint16_t port) {
    sockaddr_in sa = ToSockaddr(address, port);
    if (::bind(Native(fd_), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        Fail("bind " + Ipv4Endpoint{address, port}.ToString());
}

// Without this option the system refuses to send to a broadcast address.
void UdpSocket::SetBroadcast(bool on) {
    int value = on ? 1 : 0;
    if (::setsockopt(Native(fd_), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&value), sizeof value) != 0)
        Fail("broadcast option");
}

// After binding to port 0, this is how to learn the port the system chose.
std::uint16_t UdpSocket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(Native(fd_), reinterpret_cast<sockaddr*>(&sa), &len) != 0) Fail("getsockname");
    return ntohs(sa.sin_port);
}

int UdpSocket::SetReceiveBufferBytes(int bytes) {
    if (::setsockopt(Native(fd_), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes) != 0)
        Fail("receive buffer option");
    // The system may grant less than was asked without reporting an error, so the real size is
    // read back.
    int granted = 0;
    socklen_t len = sizeof granted;
    if (::getsockopt(Native(fd_), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted), &len) != 0)
        Fail("receive buffer option");
#ifdef __linux__
    granted /= 2;  // Linux doubles the value for its own bookkeeping and reports the doubled one
#endif
    return granted;
}

bool UdpSocket::EnableDropCount() {
#ifdef SO_RXQ_OVFL
    int on = 1;
    // A refusal is not an error: the result is just false, and Take then asks for no control data.
    // Where the option does not exist, the flag stays as it was.
    dropCount_ = ::setsockopt(Native(fd_), SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0;
#endif
    return dropCount_;
}

bool UdpSocket::ConnectTo(const Ipv4Endpoint& peer) {
#ifdef _WIN32
    // Winsock refuses a peer without a port; the link then checks the sender itself.
    if (peer.port == 0) return false;
#endif
    sockaddr_in sa = ToSockaddr(peer.address, peer.port);
    // Connecting a UDP socket sends nothing; it makes the system deliver only datagrams that come
    // from this peer.
    if (::connect(Native(fd_), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) Fail("connect " + peer.ToString());
    return true;
}

ReceivedDatagram UdpSocket::Receive(std::span<std::uint8_t> buffer) {
    for (;;) {
        // Wait can return nothing even without a timeout, for instance when Take meets an ICMP
        // error, so it is called again until a datagram arrives or it throws.
        if (auto d = Wait(buffer, -1)) return *d;
    }
}

std::optional<ReceivedDatagram> UdpSocket::ReceiveFor(std::span<std::uint8_t> buffer, int timeoutMs) {
    // A negative timeout would make poll wait forever, so it counts as 0. An empty result does not
    // prove that the time has passed, since Take may also find no datagram.
    return Wait(buffer, timeoutMs < 0 ? 0 : timeoutMs);
}

// The closed check and the count happen under one lock, so Close cannot release the handles
// between them. Every successful Enter needs one Leave.
void UdpSocket::Enter() {
    std::lock_guard lock(mutex_);
    if (closed_.load()) throw SocketClosed();
    ++receivers_;
}

void UdpSocket::Leave() {
    {
        // The block ends the lock before ReleaseIfIdle, which takes mutex_ itself. After a Close,
        // the last receiver to leave releases the handles.
        std::lock_guard lock(mutex_);
        --receivers_;
    }
    ReleaseIfIdle();
}

std::optional<ReceivedDatagram> UdpSocket::TryReceive(std::span<std::uint8_t> buffer) {
#ifdef _WIN32
    // Winsock has no flag for a single non-blocking receive, so a poll with timeout 0 stands in
    // for it.
    return Wait(buffer, 0);
#else
    Enter();
    // Calls Leave on a normal return and on an exception alike. It is created after Enter, so a
    // call that Enter refused is not counted down.
    struct Guard {
        UdpSocket* self;
        ~Guard() { self->Leave(); }
    } guard{this};
    // Skips the poll: the receive call itself returns at once when nothing is waiting.
    return Take(buffer, false);
#endif
}

std::optional<ReceivedDatagram> UdpSocket::Wait(std::span<std::uint8_t> buffer, int timeoutMs) {
    Enter();
    struct Guard {
        UdpSocket* self;
        ~Guard() { self->Leave(); }
    } guard{this};

#ifdef _WIN32
    WSAPOLLFD fds[2] = {{Native(fd_), POLLRDNORM, 0}, {Native(wakeRead_), POLLRDNORM, 0}};
    const int ready = WSAPoll(fds, 2, timeoutMs);
#else
    pollfd fds[2] = {{Native(fd_), POLLIN, 0}, {Native(wakeRead_), POLLIN, 0}};
    int ready;
    // A signal handler that interrupts the poll is no reason to give up, unless the socket was
    // closed meanwhile.
    do {
        ready = ::poll(fds, 2, timeoutMs);
    } while (ready < 0 && errno == EINTR && !closed_.load());
#endif
    // Checked before the poll's result, so closing wins over a datagram that is already waiting
    // and over a poll error.
    if (closed_.load()) throw SocketClosed();
    if (ready < 0) Fail("poll");
    if (ready == 0) return std::nullopt;
    if (fds[1].revents != 0) throw SocketClosed();
    return Take(buffer, true);
}

// One receive call; `wait` false makes it return nullopt at once when nothing is waiting.
std::optional<ReceivedDatagram> UdpSocket::Take(std::span<std::uint8_t> buffer, [[maybe_unused]] bool wait) {
    sockaddr_in from{};
    ReceivedDatagram d;
#ifdef _WIN32
    int fromLen = sizeof from;
    const int n = ::recvfrom(Native(fd_), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0,
                             reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) {
        const int code = LastError();
        // Winsock reports a datagram larger than the buffer as an error, although it has filled
        // the buffer; it is passed on as truncated, not thrown.
        if (code == WSAEMSGSIZE) {
            d.size = buffer.size();
            d.truncated = true;
        } else if (code == WSAECONNRESET || code == WSAEWOULDBLOCK) {
            // An ICMP port-unreachable from an earlier send, or nothing there: not a datagram.
            return std::nullopt;
        } else {
            throw SocketError(ErrorText(code) + " (recvfrom)", code, KindOf(code));
        }
    } else {
        d.size = static_cast<std::size_t>(n);
    }
#else
    iovec io{buffer.data(), buffer.size()};
    // Room for one 32-bit drop count, aligned as the control message header requires.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(std::uint32_t))];
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = dropCount_ ? control : nullptr;
    msg.msg_controllen = dropCount_ ? sizeof control : 0;
    // On Linux, MSG_TRUNC makes the call return the datagram's full length even when the buffer is
    // smaller.
    const ssize_t n = ::recvmsg(Native(fd_), &msg, MSG_TRUNC | (wait ? 0 : MSG_DONTWAIT));
    if (n < 0) {
        // ECONNREFUSED: an ICMP error for a connected socket, not a datagram.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNREFUSED) return std::nullopt;
        Fail("recvmsg");
    }
    // With a 1024-byte buffer and a 1500-byte datagram, n is 1500, so `size` becomes 1024 and the
    // rest is lost. The message flag covers systems that return only the copied length.
    d.truncated = static_cast<std::size_t>(n) > buffer.size() || (msg.msg_flags & MSG_TRUNC) != 0;
    d.size = d.truncated ? buffer.size() : static_cast<std::size_t>(n);
#ifdef SO_RXQ_OVFL
    for (cmsghdr* c = dropCount_ ? CMSG_FIRSTHDR(&msg) : nullptr; c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
            std::uint32_t drops = 0;
            // Copied bytewise because the data in a control message need not be aligned for a
            // 32-bit read.
            std::memcpy(&drops, CMSG_DATA(c), sizeof drops);
            d.kernelDrops = drops;
        }
    }
    // The system attaches the count only once it is above 0.
    if (dropCount_ && !d.kernelDrops) d.kernelDrops = 0;
#endif
#endif
    d.sender = {ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
    return d;
}

void UdpSocket::SendTo(std::span<const std::uint8_t> data, const Ipv4Endpoint& to) {
    sockaddr_in sa = ToSockaddr(to.address, to.port);
#ifdef _WIN32
    const int n = ::sendto(Native(fd_), reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()), 0,
                           reinterpret_cast<sockaddr*>(&sa), sizeof sa);
#else
    const ssize_t n = ::sendto(Native(fd_), data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
#endif
    // A datagram is sent whole or not at all, so there is no partial length to handle.
    if (n < 0) Fail("sendto " + to.ToString());
}

void UdpSocket::Close() {
    {
        std::lock_guard lock(mutex_);
        // Only the first call gets past this line. The flag is set before the wake-up, so a
        // receiver that wakes finds the socket closed.
        if (closed_.exchange(true)) return;
#ifdef _WIN32
        sockaddr_in sa = ToSockaddr(kLoopbackAddress, wakePort_);
        const char byte = 1;
        ::sendto(Native(wakeRead_), &byte, 1, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
#else
        const char byte = 1;
        // One byte is enough for all receivers: nobody reads it, so the pipe stays readable and
        // each poll returns at once. The lock keeps a leaving receiver from closing the pipe
        // during this write.
        [[maybe_unused]] auto written = ::write(Native(wakeWrite_), &byte, 1);
#endif
    }
    // Releases the handles now if nobody is receiving; otherwise the last Leave does it.
    ReleaseIfIdle();
}

void UdpSocket::ReleaseIfIdle() {
    std::lock_guard lock(mutex_);
    // Both Close and Leave come here, in either order; whichever finds the socket closed and no
    // receiver left does the release.
    if (!closed_.load() || receivers_ > 0 || released_) return;
    ReleaseHandles();
}

// The caller must hold mutex_ and have checked released_: closing a handle twice could close one
// that the system has since given to something else.
void UdpSocket::ReleaseHandles() {
    released_ = true;
    CloseNative(Native(fd_));
    CloseNative(Native(wakeRead_));
#ifndef _WIN32
    CloseNative(Native(wakeWrite_));
#endif
}

}  // namespace footstation
