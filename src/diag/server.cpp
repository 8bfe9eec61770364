#include "diag/server.h"

#include <array>
#include <chrono>
#include <stdexcept>

#include "core/log.h"

namespace fs {

std::string DecodeAscii(const std::uint8_t* bytes, std::size_t count) {
    std::string text(count, '?');
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] < 0x80) text[i] = static_cast<char>(bytes[i]);
    return text;
}

namespace {

std::string TooLong(std::size_t bufferBytes) {
    return "the datagram was longer than the " + std::to_string(bufferBytes) + "-byte receive buffer";
}

}  // namespace

// ---- Server ----

Server::Server() { name = "Server"; }

Server::~Server() { Stop(); }

void Server::Start() {
    if (socket_.Stopped()) return;
    try {
        socket_.Start(localAddress, port, [this] { ReceiveLoop(); });
    } catch (const std::exception& e) {
        ssssssdsdsd.Set(std::string("error: ") + e.what());
        Log::Error("diagnostic receiver on " + localAddress + ":" + std::to_string(port) + ": " + e.what());
    }
}

void Server::ReceiveLoop() {
    std::array<std::uint8_t, kBufferBytes> buffer{};
    while (isReceive.load()) {
        try {
            const ReceivedDatagram d = socket_.Socket().Receive(buffer);
            if (d.truncated) throw std::length_error(TooLong(kBufferBytes));
            ssssssdsdsd.Set(kReceivedLabel + std::to_string(d.size));
        } catch (const std::exception& e) {
            ssssssdsdsd.Set(std::string("@@error: ") + e.what());
        }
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
    try {
        socket_.Start("0.0.0.0", port, [this] { ReceiveLoop(); });
    } catch (const std::exception& e) {
        ssssssdsdsd.Set(std::string("error11: ") + e.what());
        Log::Error("diagnostic text receiver on port " + std::to_string(port) + ": " + e.what());
    }
}

void Server1::ReceiveLoop() {
    while (isReveive.load()) {
        try {
            std::array<std::uint8_t, kBufferBytes> bytes{};  // a fresh buffer for every receive
            const ReceivedDatagram d = socket_.Socket().Receive(bytes);
            if (d.truncated) throw std::length_error(TooLong(kBufferBytes));
            bytesLength = static_cast<std::int32_t>(d.size);
            std::string message = DecodeAscii(bytes.data(), d.size);
            receiveMsg.Set(message);
            ssssssdsdsd.Set(std::move(message));
        } catch (const std::exception& e) {
            ssssssdsdsd.Set(std::string("error1: ") + e.what());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Server1::OnDisable() { Stop(); }

void Server1::Stop() {
    isReveive = false;
    socket_.Stop();
}

}  // namespace fs
