#include "links/weighing_scale.h"

#include <array>
#include <chrono>

#include "core/log.h"

namespace fs {

std::optional<WeighingScaleList> CutScaleDatagram(std::span<const std::uint8_t> datagram, std::string* error) {
    if (datagram.size() < kScaleDatagramBytes) {
        if (error)
            *error = "scale datagram of " + std::to_string(datagram.size()) + " bytes is shorter than " +
                     std::to_string(kScaleDatagramBytes);
        return std::nullopt;
    }
    WeighingScaleList list(4);
    for (std::size_t k = 0; k < 4; ++k) {
        const std::uint8_t* text = datagram.data() + 7 * k + 1;
        list[k].join.assign(reinterpret_cast<const char*>(text), 6);
    }
    return list;
}

WeighingScale::WeighingScale() { name = "WeighingScale"; }

WeighingScale::~WeighingScale() { Stop(); }

void WeighingScale::Start() {
    if (stopped_) return;  // disabled before it started: a disabled link is never opened
    try {
        filter_ = SenderFilter(acceptedSenders);
        const auto address = ParseIpv4(bindAddress);
        if (!address) throw std::invalid_argument("not an IPv4 address: \"" + bindAddress + "\"");
        if (port < 0 || port > 65535) throw std::invalid_argument("not a UDP port: " + std::to_string(port));
        weighingScaleQueue.SetCapacity(queueCapacity);
        auto socket = std::make_unique<UdpSocket>();
        socket->Bind(*address, static_cast<std::uint16_t>(port));
        socket->SetBroadcast(true);
        boundPort_ = socket->LocalPort();
        udpClient_ = std::move(socket);
        th_ = std::jthread([this](std::stop_token stop) { ReceiveLoop(stop); });
    } catch (const std::exception& e) {
        error = std::string("error: ") + e.what();
        udpClient_.reset();
        Log::Error("plate link on port " + std::to_string(port) + ": " + error);
    }
}

void WeighingScale::ReceiveLoop(std::stop_token stop) {
    std::array<std::uint8_t, 2048> buffer{};
    while (isReceive.load() && !stop.stop_requested()) {
        try {
            const ReceivedDatagram d = udpClient_->Receive(buffer);
            if (!filter_.Accepts(d.sender.address)) {
                rejected_.fetch_add(1);
            } else {
                std::string why;
                auto list = CutScaleDatagram(std::span<const std::uint8_t>(buffer.data(), d.size), &why);
                if (!list) throw std::length_error(why);
                weighingScaleQueue.Push(std::move(*list));
                received_.fetch_add(1);
            }
        } catch (const SocketClosed& e) {
            // The normal end of the link: disable closed the socket under the waiting receive.
            Log::Info("plate link on port " + std::to_string(boundPort_.load()) + ": " + e.what());
        } catch (const std::exception& e) {
            failed_.fetch_add(1);
            Log::Error("plate link on port " + std::to_string(boundPort_.load()) + ": " + e.what());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void WeighingScale::OnDisable() { Stop(); }

void WeighingScale::Stop() {
    if (stopped_) return;
    stopped_ = true;
    isReceive = false;
    if (udpClient_) udpClient_->Close();
    if (th_.joinable()) {
        th_.request_stop();
        th_.join();
    }
    udpClient_.reset();
}

}  // namespace fs
