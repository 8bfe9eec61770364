#include "diag/server.h"

#include <chrono>
#include <stdexcept>

#include "core/log.h"

namespace footstation {

std::string DecodeAscii(const std::uint8_t* bytes, std::size_t count) {
    std::string text(count, '?');
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] < 0x80) text[i] = static_cast<char>(bytes[i]);
    return text;
}

// ---- Server ----

Server::Server() { name = "Server"; }

Server::~Server() { Stop(); }

void Server::Start() {
    if (socket_.Stopped()) return;
    UdpReceiverSettings settings;
    settings.bindAddress = localAddress;
    settings.port = port;
    settings.datagramBytes = kBufferBytes;
    settings.longDatagramFails = true;
    settings.pause = std::chrono::microseconds(0);  // no pause between receives
    failure = socket_.Start(
        settings, isReceive,
        [this](const Datagram& datagram, std::string&) {
            ssssssdsdsd.Set(kReceivedLabel + std::to_string(datagram.bytes.size()));
            return DatagramOutcome::Delivered;
        },
        [this](const LinkError& e) { ssssssdsdsd.Set(e.Status("@@error: ")); });
    if (failure) {
        ssssssdsdsd.Set(failure.Status("error: "));
        Log::Error("diagnostic receiver on " + localAddress + ":" + std::to_string(port) + ": " + failure.message);
    }
}

void Server::OnDisable() { Stop(); }

void Server::Stop() {
    isReceive = false;
    socket_.Stop();
}

// ---- Server1 ----

Server1::Server1() { name = "Server1"; }

Server1::~Server1() { Stop(); }

void Server1::Start() {
    if (socket_.Stopped()) return;
    UdpReceiverSettings settings;
    settings.port = port;
    settings.datagramBytes = kBufferBytes;
    settings.longDatagramFails = true;
    settings.pause = std::chrono::milliseconds(1);
    failure = socket_.Start(
        settings, isReveive,
        [this](const Datagram& datagram, std::string&) {
            bytesLength = static_cast<std::int32_t>(datagram.bytes.size());
            std::string message = DecodeAscii(datagram.bytes.data(), datagram.bytes.size());
            receiveMsg.Set(message);
            ssssssdsdsd.Set(std::move(message));
            return DatagramOutcome::Delivered;
        },
        [this](const LinkError& e) { ssssssdsdsd.Set(e.Status("error1: ")); });
    if (failure) {
        ssssssdsdsd.Set(failure.Status("error11: "));
        Log::Error("diagnostic text receiver on port " + std::to_string(port) + ": " + failure.message);
    }
}

void Server1::OnDisable() { Stop(); }

void Server1::Stop() {
    isReveive = false;
    socket_.Stop();
}

}  // namespace footstation
