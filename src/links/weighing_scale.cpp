/*
 * Turns a foot plate's datagrams into queued numeric readings. On the receive thread each datagram
 * is cut into text records, parsed, checked against the one-device lock, given an estimated send
 * time and pushed to the queue for the frame loop. The lock and the plate clock are created before
 * the receiver starts, because its decoder uses both. Atomics carry the measured rate and the last
 * sender to SenderConflict, which words the warnings.
 */
#include "links/weighing_scale.h"

#include <chrono>
#include <cstdio>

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
        // Skips the lead byte of each seven-byte record: k = 2 starts at 7 * 2 + 1 = 15 and takes
        // bytes 15 to 20. The last record ends at byte 27, which the length check above
        // guarantees.
        const std::uint8_t* text = datagram.data() + 7 * k + 1;
        list[k].join.assign(reinterpret_cast<const char*>(text), 6);
    }
    return list;
}

std::optional<std::array<std::int32_t, 4>> ParseScaleReadings(const WeighingScaleList& list, std::string* error) {
    std::array<std::int32_t, 4> r{};
    // Bounded by the list's size as well, so a short list is never read past its end. Its bad
    // readings are reported before its length is.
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

std::optional<PlateReading> ReadScaleDatagram(std::span<const std::uint8_t> datagram, std::string* error) {
    const auto list = CutScaleDatagram(datagram, error);
    if (!list) return std::nullopt;
    const auto readings = ParseScaleReadings(*list, error);
    if (!readings) return std::nullopt;
    PlateReading r;
    r.readings = *readings;
    return r;
}

WeighingScale::WeighingScale() { name = "WeighingScale"; }

// Joins the receive thread while the queue, lock and plate clock that the decoder uses still
// exist.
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
    // One clock stamps the arrivals and later dates the conflict query in SenderConflict; the
    // lock's silence period only makes sense if both use the same one.
    clock_ = Loop() ? &Loop()->clock() : &MachineClock();
    settings.clock = clock_;
    // Seconds to nanoseconds: 2.0 becomes 2,000,000,000.
    lock_ = std::make_unique<SenderLock>(static_cast<std::int64_t>(senderSilenceSeconds * 1e9));
    plateClock_ = std::make_unique<PlateClock>(nominalRate);
    measuredRate_ = plateClock_->Rate();
    failure = udpClient_.Start(
        settings, isReceive,
        [this](const Datagram& d, std::string& why) {
            // Parsing comes before the lock, so a malformed datagram cannot claim the plate or
            // count as a second device.
            auto reading = ReadScaleDatagram(d.bytes, &why);
            if (!reading) return DatagramOutcome::Failed;
            bool newConflict = false;
            if (oneDevicePerPlate && !lock_->Take(d.sender, d.arrivedNs, &newConflict)) {
                // One line a second at most: a second device sends 50 a second, or thousands.
                if (newConflict) Log::Repeated(LogLevel::Warning, "two devices, " + plateName, SenderConflict());
                return DatagramOutcome::Rejected;
            }
            // Reached only by datagrams that passed the lock, so a refused device does not disturb
            // the rate or send-time estimates.
            const PlateClock::Estimate sent = plateClock_->Arrive(d.arrivedNs);
            const bool doubled = plateClock_->DoubledRate();
            recentCount_ = plateClock_->RecentCount();
            lastSender_ = d.sender.address;
            // doubled_ still holds the previous datagram's state, so this fires only on the change
            // to doubled. The new state is passed as an argument for the same reason, and the
            // count and sender are stored first because the message reads them.
            if (doubled && !doubled_.load()) Log::Repeated(LogLevel::Warning, "two streams, " + plateName, SenderConflict(doubled));
            doubled_ = doubled;
            measuredRate_ = plateClock_->Rate();
            reading->sentNs = sent.sentNs;
            reading->delayNs = sent.delayNs;
            reading->sender = d.sender.address;
            reading->doubledRate = doubled;
            // Pushed last, once the times, sender and rate flag are filled in, since the frame
            // loop may take the reading straight away.
            weighingScaleQueue.Push(*reading, d.arrivedNs);
            return DatagramOutcome::Delivered;
        },
        LogLinkFailures("plate link", udpClient_));
    if (failure) {
        error = failure.Status("error: ");
        Log::Error("plate link on port " + std::to_string(port) + ": " + error);
    }
}

void WeighingScale::OnDisable() { Stop(); }

std::string WeighingScale::SenderConflict() const { return SenderConflict(doubled_.load()); }

std::string WeighingScale::SenderConflict(bool doubled) const {
    // Before Start there is neither lock nor clock, and so no conflict to report.
    if (!lock_ || !clock_) return {};
    // A second device takes precedence: while one is being refused, the doubled rate is not
    // mentioned.
    if (const auto conflict = lock_->ConflictAt(clock_->NowNs()))
        return "two devices send to the " + plateName + "'s port: taking " + FormatIpv4(conflict->device) +
               ", refusing " + FormatIpv4(conflict->refused);
    if (!doubled) return {};
    char rates[96];
    // With 100 recent readings and a measured rate of 50.0 this gives "100 readings a second, more
    // than 1.5 times its 50.0". snprintf cuts the text at the array's size.
    std::snprintf(rates, sizeof rates, "%d readings a second, more than 1.5 times its %.1f", recentCount_.load(),
                  measuredRate_.load());
    return "the " + plateName + " sends " + rates + ": two streams from " + FormatIpv4(lastSender_.load()) + "?";
}

void WeighingScale::Stop() {
    // The flag goes first so that the loop ends after the datagram in hand; closing the socket
    // then wakes a receive that is still waiting, which the flag alone would not.
    isReceive = false;
    udpClient_.Stop();
}

}  // namespace footstation
