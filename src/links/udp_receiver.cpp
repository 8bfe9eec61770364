/*
 * Runs one UDP socket on a thread of its own and sorts each datagram into a counter. Start checks
 * the settings, sets up a socket and only then launches Loop, which hands each received datagram
 * to Handle; Handle applies the sender checks and calls the decoder. Loop and Handle share
 * buffer_, so a datagram must be finished with before the next receive. Stop closes the socket to
 * wake the thread, then joins it.
 */
#include "links/udp_receiver.h"

#include <charconv>
#include <stdexcept>

#include "core/log.h"

namespace footstation {

std::string_view LinkFailureName(LinkFailure code) {
    switch (code) {
        case LinkFailure::None: return "none";
        case LinkFailure::BadSetting: return "bad setting";
        case LinkFailure::AddressInUse: return "address in use";
        case LinkFailure::AddressNotLocal: return "address not local";
        case LinkFailure::PermissionDenied: return "permission denied";
        case LinkFailure::SocketFailed: return "socket failed";
        case LinkFailure::Closed: return "closed";
        case LinkFailure::ReceiveFailed: return "receive failed";
        case LinkFailure::DatagramTooLong: return "datagram too long";
        case LinkFailure::BadDatagram: return "bad datagram";
    }
    return "unknown";
}

std::optional<Ipv4Endpoint> ParseExpectedSender(std::string_view text) {
    // A colon selects the strict ADDRESS:PORT form. Without one the port becomes 0, which Handle
    // reads as "any source port".
    if (text.find(':') != std::string_view::npos) return Ipv4Endpoint::Parse(text);
    const auto address = ParseIpv4(text);
    if (!address) return std::nullopt;
    return Ipv4Endpoint{*address, 0};
}

namespace {

// Keeps the three causes a user can act on apart; every other kind becomes SocketFailed, with the
// detail left to the message.
LinkFailure SetUpFailure(SocketFailure kind) {
    switch (kind) {
        case SocketFailure::AddressInUse: return LinkFailure::AddressInUse;
        case SocketFailure::AddressNotAvailable: return LinkFailure::AddressNotLocal;
        case SocketFailure::PermissionDenied: return LinkFailure::PermissionDenied;
        default: return LinkFailure::SocketFailed;
    }
}

}  // namespace

LinkError UdpReceiver::Start(const UdpReceiverSettings& s, const std::atomic<bool>& run, Decoder decode,
                             FailureHandler onFailure) {
    // The settings are checked before a socket exists, so a BadSetting return has nothing to
    // close.
    const auto address = ParseIpv4(s.bindAddress);
    if (!address) return {LinkFailure::BadSetting, "not an IPv4 address: \"" + s.bindAddress + "\""};
    if (s.port < 0 || s.port > 65535) return {LinkFailure::BadSetting, "not a UDP port: " + std::to_string(s.port)};
    try {
        // Without accepted senders the filter stays empty and Handle skips that check. Building
        // the filter throws std::invalid_argument on a bad network, which becomes a BadSetting
        // here.
        filter_.reset();
        if (s.acceptedSenders) filter_.emplace(*s.acceptedSenders);
    } catch (const std::invalid_argument& e) {
        return {LinkFailure::BadSetting, e.what()};
    }
    expected_.reset();
    if (!s.expectedSender.empty()) {
        expected_ = ParseExpectedSender(s.expectedSender);
        if (!expected_)
            return {LinkFailure::BadSetting, "not a sender address (ADDRESS or ADDRESS:PORT): \"" + s.expectedSender + "\""};
    }
    try {
        // The socket stays in a local until each set-up step has succeeded: if one throws,
        // unwinding destroys it and socket_ is not touched.
        auto socket = std::make_unique<UdpSocket>();
        // The buffer first: it must be in place before datagrams start arriving.
        receiveBufferBytes_ = socket->SetReceiveBufferBytes(s.receiveBufferBytes);
        if (receiveBufferBytes_ < s.receiveBufferBytes)
            Log::Warning("UDP port " + std::to_string(s.port) + ": the system granted a receive buffer of " +
                         std::to_string(receiveBufferBytes_.load()) + " bytes of the " + std::to_string(s.receiveBufferBytes) +
                         " asked (on Linux, net.core.rmem_max limits it)");
        kernelReported_ = socket->EnableDropCount();
        socket->Bind(*address, static_cast<std::uint16_t>(s.port));
        socket->SetBroadcast(true);
        if (expected_) socket->ConnectTo(*expected_);  // where it cannot, Handle checks the sender
        // Read back after Bind, because a requested port of 0 lets the system choose one. It is
        // stored before the thread starts, so failure messages can name it.
        boundPort_ = socket->LocalPort();
        socket_ = std::move(socket);
    } catch (const SocketError& e) {
        return {SetUpFailure(e.kind()), e.what()};
    }
    // At least one byte, even for a setting of 0. This and the assignments below must precede the
    // thread, which reads these members without a lock.
    buffer_.assign(s.datagramBytes == 0 ? 1 : s.datagramBytes, 0);
    decode_ = std::move(decode);
    onFailure_ = std::move(onFailure);
    longFails_ = s.longDatagramFails;
    pause_ = s.pause;
    clock_ = s.clock ? s.clock : &MachineClock();
    try {
        // `run` is captured by reference and must outlive the thread. The lambda takes no stop
        // token, so a jthread stop request does not end the loop; clearing `run` or closing the
        // socket does.
        thread_ = std::jthread([this, &run] { Loop(run); });
    } catch (const std::exception& e) {
        socket_.reset();
        return {LinkFailure::SocketFailed, std::string("cannot start the receive thread: ") + e.what()};
    }
    return {};
}

void UdpReceiver::Loop(const std::atomic<bool>& run) {
    while (run.load()) {
        try {
            Handle(socket_->Receive(buffer_));
            // Everything that is already waiting, before the pause.
            while (run.load()) {
                const auto more = socket_->TryReceive(buffer_);
                if (!more) break;
                Handle(*more);
            }
        } catch (const SocketClosed& e) {
            onFailure_({LinkFailure::Closed, e.what()});
            return;
        } catch (const std::exception& e) {
            // A failed receive abandons this pass only: the loop pauses as usual and tries again,
            // whereas a closed socket ends the thread.
            failed_.fetch_add(1);
            onFailure_({LinkFailure::ReceiveFailed, e.what()});
        }
        if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
    }
}

void UdpReceiver::Handle(const ReceivedDatagram& d) {
    // Stamped before the checks and the decoding, so their duration does not shift the arrival
    // time.
    const std::int64_t arrivedNs = clock_->NowNs();
    // Stored rather than added, as the value is taken for a running total. It happens ahead of the
    // sender checks, so a rejected datagram updates it too.
    if (d.kernelDrops) kernelDropped_.store(*d.kernelDrops);
    // An expected port of 0 matches any source port; with 4001 expected, a datagram from port 5000
    // is rejected even if its address matches.
    if ((expected_ && (d.sender.address != expected_->address || (expected_->port != 0 && d.sender.port != expected_->port))) ||
        (filter_ && !filter_->Accepts(d.sender.address))) {
        rejected_.fetch_add(1);
        return;
    }
    // Tested after the sender, so an unwanted sender's long datagram counts as rejected, not
    // failed. With longFails_ off, the part that fitted is decoded with `cut` set.
    if (d.truncated && longFails_) {
        failed_.fetch_add(1);
        onFailure_({LinkFailure::DatagramTooLong,
                    "the datagram was longer than the " + std::to_string(buffer_.size()) + "-byte receive buffer"});
        return;
    }
    std::string why;
    try {
        // The span views buffer_, which the next receive overwrites: a decoder must copy whatever
        // it keeps.
        const Datagram datagram{std::span<const std::uint8_t>(buffer_.data(), d.size), d.truncated, d.sender, arrivedNs};
        switch (decode_(datagram, why)) {
            case DatagramOutcome::Delivered: delivered_.fetch_add(1); return;
            case DatagramOutcome::Ignored: ignored_.fetch_add(1); return;
            case DatagramOutcome::Rejected: rejected_.fetch_add(1); return;
            // Leaves the switch for the failure path below, which a throwing decoder reaches as
            // well, with the exception's text as the reason.
            case DatagramOutcome::Failed: break;
        }
    } catch (const std::exception& e) {
        why = e.what();
    }
    failed_.fetch_add(1);
    onFailure_({LinkFailure::BadDatagram, why});
}

void UdpReceiver::Stop() {
    if (stopped_) return;
    // Set even when Start never ran, which lets an owner see that the link was disabled early. A
    // later call, such as the destructor's, returns at once.
    stopped_ = true;
    // Close, join, reset, in that order: closing ends a waiting receive, and the object may be
    // freed only once the thread no longer uses socket_. The join also means the decoder and
    // failure handler must not call Stop.
    if (socket_) socket_->Close();
    if (thread_.joinable()) thread_.join();
    socket_.reset();
}

UdpReceiver::FailureHandler LogLinkFailures(std::string what, const UdpReceiver& receiver) {
    // A flood of bad datagrams must not become a flood of log lines (each costs far more than the
    // datagram, and fills the disk): a link writes at most kLinesPerSecond failure lines a second,
    // and the log's summary line counts the rest (as Failed() counts every one).
    constexpr int kLinesPerSecond = 20;
    // The handler keeps a reference to the receiver, which must outlive it. `where` and `line`
    // live in the closure and carry over between calls, hence `mutable`.
    return [what = std::move(what), &receiver, where = std::string(), line = std::string()](const LinkError& e) mutable {
        // The port is bound before the first failure and never changes.
        if (where.empty()) where = what + " on port " + std::to_string(receiver.BoundPort()) + ": ";
        if (e.code == LinkFailure::Closed) {
            Log::Info(where + e.message);
            return;
        }
        line.assign(where).append(e.message);  // a flood reuses one buffer
        // Keyed by `where`, not by the message, so failures with different texts share one limit
        // per link.
        Log::Repeated(LogLevel::Error, where, line, kLinesPerSecond);
    };
}

}  // namespace footstation
