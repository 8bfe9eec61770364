#include "links/udp_manager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "core/log.h"

namespace fs {

MatFrameStart FindMatFrameStart(std::span<const std::uint8_t> datagram) {
    const std::uint8_t* begin = datagram.data();
    const std::uint8_t* end = begin + datagram.size();
    for (const std::uint8_t* p = begin; p != end; ++p) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, kMatRowMarker, static_cast<std::size_t>(end - p)));
        if (!p) break;
        if (p + 1 == end) return {MatFrameSearch::Failed, static_cast<std::size_t>(p - begin)};
        if (p[1] <= kMatSearchIndexMax) return {MatFrameSearch::Found, static_cast<std::size_t>(p - begin)};
    }
    return {MatFrameSearch::None, 0};
}

void DecodeMatRows(std::span<const std::uint8_t, kMatFrameBytes> frame, std::span<std::int32_t, kMatCells> cells) {
    const std::uint8_t* begin = frame.data();
    const std::uint8_t* end = begin + kMatFrameBytes;
    for (const std::uint8_t* p = begin; p != end; ++p) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, kMatRowMarker, static_cast<std::size_t>(end - p)));
        if (!p || p + 1 == end) break;  // no more markers, or one without a row index in the frame
        const std::size_t r = p[1];
        if (r >= kMatRows) continue;
        const std::size_t available = static_cast<std::size_t>(end - (p + 2));
        const std::size_t n = std::min(kMatColumns, available);
        std::int32_t* row = cells.data() + r * kMatColumns;
        for (std::size_t j = 0; j < n; ++j) row[j] = p[2 + j];
    }
}

MatDatagramResult DecodeMatDatagram(std::span<const std::uint8_t> datagram,
                                    std::span<std::uint8_t, kMatFrameBytes> frame,
                                    std::span<std::int32_t, kMatCells> cells, std::string* why) {
    if (datagram.size() < kMatFrameBytes) return MatDatagramResult::Ignored;
    const MatFrameStart start = FindMatFrameStart(datagram);
    if (start.result == MatFrameSearch::None) return MatDatagramResult::Ignored;
    if (start.result == MatFrameSearch::Failed) {
        if (why)
            *why = "mat datagram of " + std::to_string(datagram.size()) +
                   " bytes ends in a row marker without a row index";
        return MatDatagramResult::Failed;
    }
    if (start.offset == 0) return MatDatagramResult::Ignored;
    if (datagram.size() - start.offset < kMatFrameBytes) {
        if (why)
            *why = "mat datagram of " + std::to_string(datagram.size()) + " bytes has only " +
                   std::to_string(datagram.size() - start.offset) + " bytes from its first row marker at offset " +
                   std::to_string(start.offset) + ", a frame needs " + std::to_string(kMatFrameBytes);
        return MatDatagramResult::Failed;
    }
    std::memcpy(frame.data(), datagram.data() + start.offset, kMatFrameBytes);
    DecodeMatRows(frame, cells);
    return MatDatagramResult::Decoded;
}

UDPManager::UDPManager() { name = "UDPManager"; }

UDPManager::~UDPManager() { Stop(); }

void UDPManager::Start() {
    if (udpClient_.Stopped()) return;  // disabled before it started: a disabled link is never opened
    colorAList_.fill(0);
    try {
        filter_ = SenderFilter(acceptedSenders);
        colorQueue.SetCapacity(queueCapacity);
        udpClient_.Start(ip, port, [this] { ReceiveLoop(); });
    } catch (const std::exception& e) {
        error = std::string("error: ") + e.what();
        Log::Error("mat link on port " + std::to_string(port) + ": " + error);
    }
}

void UDPManager::ReceiveLoop() {
    // Large enough for any UDP datagram, so a long one is searched whole.
    std::vector<std::uint8_t> buffer(65536);
    while (isReceive.load()) {
        bool failed = false;
        try {
            const ReceivedDatagram d = udpClient_.Socket().Receive(buffer);
            if (!filter_.Accepts(d.sender.address)) {
                rejected_.fetch_add(1);
            } else {
                std::string why;
                switch (DecodeMatDatagram({buffer.data(), d.size}, ReceiveBytes_, colorAList_, &why)) {
                    case MatDatagramResult::Decoded:
                        colorQueue.Push(MatCellList(colorAList_.begin(), colorAList_.end()));
                        frames_.fetch_add(1);
                        break;
                    case MatDatagramResult::Ignored:
                        ignored_.fetch_add(1);
                        break;
                    case MatDatagramResult::Failed:
                        throw std::length_error(why);
                }
            }
        } catch (const SocketClosed& e) {
            // The normal end of the link: disable closed the socket under the waiting receive.
            failed = true;
            Log::Info("mat link on port " + std::to_string(udpClient_.BoundPort()) + ": " + e.what());
        } catch (const std::exception& e) {
            failed = true;
            failed_.fetch_add(1);
            Log::Error("mat link on port " + std::to_string(udpClient_.BoundPort()) + ": " + e.what());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(failed ? 1 : 2));
    }
}

void UDPManager::OnDisable() { Stop(); }

void UDPManager::Stop() {
    isReceive = false;
    udpClient_.Stop();
}

}  // namespace fs
