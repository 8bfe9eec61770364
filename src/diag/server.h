#pragma once
// The diagnostic receivers: they show whether datagrams reach the station at all, whoever sends
// them (they accept every sender on purpose, and feed nothing into the measurement).
//
//   Server   port 1010 of localAddress; status "received bytes: N" for each datagram (N its length,
//            up to 3000); "error: …" when it cannot start, "@@error: …" when a receive fails.
//   Server1  port 1011 of all local addresses; status = the last datagram as ASCII text (up to
//            1024 bytes, bytes above 0x7F shown as '?'); "error11: …" when it cannot start,
//            "error1: …" when a receive fails.
//   asdasd   copies Server1's status into a text widget every frame.
//
// Each receiver has one receive thread; its status texts are replaced whole (PublishedText). A
// disable clears the run flag and closes the socket, which ends the waiting receive at once, and
// joins the thread; a disabled receiver is not reopened.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/component.h"
#include "diag/published_text.h"
#include "links/udp_receiver.h"
#include "platform/widgets.h"

namespace footstation {

// What both receivers share: the status text, the start-up failure, the socket with its receive
// thread, and the stop on a disable.
class DiagnosticReceiver : public Component {
public:
    // State.
    PublishedText ssssssdsdsd;  // status: what the last datagram said, or the last error
    LinkError failure;          // why start-up failed (code None when it did not)

    void OnDisable() override { Stop(); }

    std::uint16_t BoundPort() const { return socket_.BoundPort(); }
    bool IsRunning() const { return socket_.IsRunning(); }

protected:
    // `running`: the receiver's run flag, which a stop clears.
    explicit DiagnosticReceiver(std::atomic<bool>& running) : running_(running) {}
    // Receives with `settings` (longer datagrams fail), each datagram to `onDatagram`; a receive
    // failure's status starts with `receiveError`, a start-up failure's with `startError` (and is
    // logged as `what`).
    void Receive(UdpReceiverSettings settings, std::function<void(const Datagram&)> onDatagram,
                 const char* receiveError, const char* startError, const std::string& what);
    void Stop();

private:
    std::atomic<bool>& running_;
    UdpReceiver socket_;  // the socket and the receive thread
};

class Server : public DiagnosticReceiver {
public:
    static constexpr std::size_t kBufferBytes = 3000;
    static constexpr const char* kReceivedLabel = "received bytes: ";

    Server();
    ~Server() override { Stop(); }  // before its members go: the receive thread writes them

    // Settings.
    std::string localAddress = "0.0.0.0";  // local address to bind; all local addresses by default
    int port = 1010;

    // State.
    std::atomic<bool> isReceive{true};

    void Start() override;
};

class Server1 : public DiagnosticReceiver {
public:
    static constexpr std::size_t kBufferBytes = 1024;

    Server1();
    ~Server1() override { Stop(); }

    // Settings.
    int port = 1011;

    // State.
    std::atomic<std::int32_t> bytesLength{0};  // length of the last datagram
    PublishedText receiveMsg;              // the last datagram as ASCII text
    std::atomic<bool> isReveive{true};

    void Start() override;
};

class asdasd : public Component {
public:
    asdasd() { name = "asdasd"; }

    // Scene links.
    Server1* server1 = nullptr;  // the source
    Text* ttttt = nullptr;       // the display

    void Update() override {
        if (server1 && ttttt) ttttt->SetText(server1->ssssssdsdsd.Get());
    }
};

// Bytes as ASCII text: bytes above 0x7F become '?'.
std::string DecodeAscii(const std::uint8_t* bytes, std::size_t count);

}  // namespace footstation
