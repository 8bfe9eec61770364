#include "links/weighing_scale.h"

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
    weighingScaleQueue.SetCapacity(queueCapacity);
    UdpReceiverSettings settings;
    settings.bindAddress = bindAddress;
    settings.port = port;
    settings.acceptedSenders = acceptedSenders;
    settings.expectedSender = expectedSender;
    settings.receiveBufferBytes = receiveBufferBytes;
    settings.pause = std::chrono::milliseconds(1);
    failure = udpClient_.Start(
        settings, isReceive,
        [this](std::span<const std::uint8_t> datagram, bool, std::string& why) {
            auto list = CutScaleDatagram(datagram, &why);
            if (!list) return DatagramOutcome::Failed;
            weighingScaleQueue.Push(std::move(*list));
            return DatagramOutcome::Delivered;
        },
        LogLinkFailures("plate link", udpClient_));
    if (failure) {
        error = failure.Status("error: ");
        Log::Error("plate link on port " + std::to_string(port) + ": " + error);
    }
}

void WeighingScale::OnDisable() { Stop(); }

void WeighingScale::Stop() {
    isReceive = false;
    udpClient_.Stop();
}

}  // namespace fs
