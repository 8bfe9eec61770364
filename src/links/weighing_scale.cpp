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
    if (udpClient_.Stopped()) return;  // disabled before it started: a disabled link is never opened
    try {
        filter_ = SenderFilter(acceptedSenders);
        weighingScaleQueue.SetCapacity(queueCapacity);
        udpClient_.Start(bindAddress, port, [this] { ReceiveLoop(); });
    } catch (const std::exception& e) {
        error = std::string("error: ") + e.what();
        Log::Error("plate link on port " + std::to_string(port) + ": " + error);
    }
}

void WeighingScale::ReceiveLoop() {
    std::array<std::uint8_t, 2048> buffer{};
    while (isReceive.load()) {
        try {
            const ReceivedDatagram d = udpClient_.Socket().Receive(buffer);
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
            Log::Info("plate link on port " + std::to_string(udpClient_.BoundPort()) + ": " + e.what());
        } catch (const std::exception& e) {
            failed_.fetch_add(1);
            Log::Error("plate link on port " + std::to_string(udpClient_.BoundPort()) + ": " + e.what());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void WeighingScale::OnDisable() { Stop(); }

void WeighingScale::Stop() {
    isReceive = false;
    udpClient_.Stop();
}

}  // namespace fs
