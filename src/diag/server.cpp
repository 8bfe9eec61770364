/*
 * Runs two UDP receivers that publish a status text, one with the length of each datagram and one
 * with its text. Start() fills in the socket settings and hands a callback to the shared
 * Receive(), which starts the socket. The callbacks then run on the receive thread, while others
 * read the texts through PublishedText. Stop() ends a receiver for good.
 */
#include "diag/server.h"

#include <chrono>
#include <stdexcept>

#include "core/log.h"

namespace footstation {

std::string DecodeAscii(const std::uint8_t* bytes, std::size_t count) {
    // Filled with '?' first, so only bytes below 0x80 need copying; the text keeps the datagram's
    // length in bytes.
    std::string text(count, '?');
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] < 0x80) text[i] = static_cast<char>(bytes[i]);
    return text;
}

// ---- what both share ----

void DiagnosticReceiver::Receive(UdpReceiverSettings settings, std::function<void(const Datagram&)> onDatagram,
                                 const char* receiveError, const char* startError, const std::string& what) {
    // A receiver disabled before its start must not open its port.
    if (socket_.Stopped()) return;
    settings.longDatagramFails = true;
    failure = socket_.Start(
        settings, running_,
        [onDatagram = std::move(onDatagram)](const Datagram& datagram, std::string&) {
            onDatagram(datagram);
            return DatagramOutcome::Delivered;
        },
        [this, receiveError](const LinkError& e) { ssssssdsdsd.Set(e.Status(receiveError)); });
    if (failure) {
        ssssssdsdsd.Set(failure.Status(startError));
        Log::Error(what + ": " + failure.message);
    }
}

void DiagnosticReceiver::Stop() {
    // The flag is cleared first, so that a receive ended by the closing socket finds the run
    // already over.
    running_ = false;
    socket_.Stop();
}

// ---- Server ----

Server::Server() : DiagnosticReceiver(isReceive) { name = "Server"; }

void Server::Start() {
    UdpReceiverSettings settings;
    settings.bindAddress = localAddress;
    settings.port = port;
    settings.datagramBytes = kBufferBytes;
    settings.pause = std::chrono::microseconds(0);  // no pause between receives
    Receive(
        settings, [this](const Datagram& datagram) { ssssssdsdsd.Set(kReceivedLabel + std::to_string(datagram.bytes.size())); },
        "@@error: ", "error: ", "diagnostic receiver on " + localAddress + ":" + std::to_string(port));
}

// ---- Server1 ----

Server1::Server1() : DiagnosticReceiver(isReveive) { name = "Server1"; }

void Server1::Start() {
    UdpReceiverSettings settings;
    settings.port = port;
    settings.datagramBytes = kBufferBytes;
    settings.pause = std::chrono::milliseconds(1);
    Receive(
        settings,
        [this](const Datagram& datagram) {
            bytesLength = static_cast<std::int32_t>(datagram.bytes.size());
            std::string message = DecodeAscii(datagram.bytes.data(), datagram.bytes.size());
            // Copied here, since the text is moved into the status on the next line.
            receiveMsg.Set(message);
            ssssssdsdsd.Set(std::move(message));
        },
        "error1: ", "error11: ", "diagnostic text receiver on port " + std::to_string(port));
}

}  // namespace footstation
