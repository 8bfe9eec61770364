#pragma once
// What the tests share: timeouts in one place, a temporary folder, a UDP sender on loopback, and
// a wait for something that happens on another thread (never a sleep for correctness).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/udp_socket.h"

namespace footstation::test {

// How long a test waits for a datagram to cross loopback or a thread to react before it fails.
inline constexpr std::chrono::milliseconds kDeliveryTimeout{5000};
// What "promptly" means for a stop that must end a waiting receive.
inline constexpr std::chrono::milliseconds kPromptStop{100};

// Polls `condition` until it holds or `timeout` passes; true when it held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kDeliveryTimeout);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sends datagrams from 127.0.0.1 to a local port.
class LoopbackSender {
public:
    // A sender bound to `from` (any address of 127.0.0.0/8 is this machine's) on a port of its own.
    explicit LoopbackSender(Ipv4Address from = kLoopbackAddress);
    void Send(std::uint16_t port, std::span<const std::uint8_t> bytes);
    void Send(std::uint16_t port, const std::string& bytes);
    UdpSocket& socket() { return socket_; }

private:
    UdpSocket socket_;
};

// A plate datagram: four records of a lead byte and six reading characters, right-aligned.
std::string PlateDatagram(int topLeft, int bottomLeft, int topRight, int bottomRight, char lead = '=');
// A mat datagram: one leading byte, then rows 0..31 of 0x5A, the row index and 32 cell values
// (value(row, column)), filled up to the 1120-byte frame.
std::string MatDatagram(int (*value)(int row, int column));

std::string ReadFile(const std::filesystem::path& path);

}  // namespace footstation::test
