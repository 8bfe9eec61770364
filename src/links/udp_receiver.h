#pragma once
// What every UDP receiver of the station shares: a socket bound to a local address and port with
// broadcast on, one receive thread, and a stop that ends a waiting receive at once (the socket is
// closed under it) and joins the thread. Once stopped it never opens again, so a disabled link
// stays closed. Start and Stop are called from the frame loop; Socket() from the receive thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/udp_socket.h"

namespace fs {

class UdpReceiver {
public:
    UdpReceiver() = default;
    ~UdpReceiver() { Stop(); }
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    // Binds `address` (dotted decimal) and `port` and runs `loop` on a new thread; the loop tests
    // its owner's run flag and returns when it is cleared. Throws with the reason when the address
    // or port is not one or the socket cannot be bound; nothing stays open then.
    void Start(const std::string& address, int port, std::function<void()> loop);
    // Closes the socket (a receive waiting in the loop throws SocketClosed) and joins the thread.
    // The owner clears its run flag first.
    void Stop();

    bool Stopped() const { return stopped_; }
    bool IsRunning() const { return thread_.joinable() && !stopped_; }
    // The port actually bound (the system's choice when asked for 0), or 0 before.
    std::uint16_t BoundPort() const { return boundPort_.load(); }
    UdpSocket& Socket() { return *socket_; }

private:
    std::unique_ptr<UdpSocket> socket_;
    std::jthread thread_;
    bool stopped_ = false;
    std::atomic<std::uint16_t> boundPort_{0};
};

}  // namespace fs
