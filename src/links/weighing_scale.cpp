#include "links/weighing_scale.h"

#include <chrono>

#include "core/frame_loop.h"
#include "core/log.h"
#include "links/reading_parser.h"

namespace footstation {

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

std::optional<std::array<std::int32_t, 4>> ParseScaleReadings(const WeighingScaleList& list, std::string* error) {
    std::array<std::int32_t, 4> r{};
    for (std::size_t k = 0; k < 4 && k < list.size(); ++k) {
        const std::optional<std::int32_t> value = ParseReading(list[k].join);
        if (!value) {
            if (error) *error = "reading " + std::to_string(k) + " is not a number: \"" + ShownText(list[k].join) + "\"";
            return std::nullopt;
        }
        r[k] = *value;
    }
    if (list.size() < 4) {
        if (error) *error = "a list of " + std::to_string(list.size()) + " readings instead of 4";
        return std::nullopt;
    }
    return r;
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
    clock_ = Loop() ? &Loop()->clock() : &MachineClock();
    settings.clock = clock_;
    lock_ = std::make_unique<SenderLock>(static_cast<std::int64_t>(senderSilenceSeconds * 1e9));
    failure = udpClient_.Start(
        settings, isReceive,
        [this](const Datagram& d, std::string& why) {
            auto list = CutScaleDatagram(d.bytes, &why);
            if (!list || !ParseScaleReadings(*list, &why)) return DatagramOutcome::Failed;
            bool newConflict = false;
            if (!lock_->Take(d.sender, d.arrivedNs, &newConflict)) {
                if (newConflict) Log::Warning(SenderConflict());
                return DatagramOutcome::Rejected;
            }
            weighingScaleQueue.Push(std::move(*list), d.arrivedNs);
            return DatagramOutcome::Delivered;
        },
        LogLinkFailures("plate link", udpClient_));
    if (failure) {
        error = failure.Status("error: ");
        Log::Error("plate link on port " + std::to_string(port) + ": " + error);
    }
}

void WeighingScale::OnDisable() { Stop(); }

std::string WeighingScale::SenderConflict() const {
    if (!lock_ || !clock_) return {};
    const auto conflict = lock_->ConflictAt(clock_->NowNs());
    if (!conflict) return {};
    return "two devices send to the " + plateName + "'s port: taking " + conflict->device.ToString() + ", refusing " +
           conflict->refused.ToString();
}

void WeighingScale::Stop() {
    isReceive = false;
    udpClient_.Stop();
}

}  // namespace footstation
