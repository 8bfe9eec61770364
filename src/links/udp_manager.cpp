/*
 * Cuts one pressure frame out of each mat datagram and hands its cells on through queues. The
 * callback given to the receiver in Start runs the search, the cut and the row decoding in turn,
 * then queues a copy of the cells, and a second, time-stamped one while that is asked for. The
 * cell array persists between datagrams, so rows absent from a frame show their earlier values.
 * Datagrams without a usable frame leave the cells untouched.
 */
#include "links/udp_manager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "core/frame_loop.h"
#include "core/log.h"

namespace footstation {

MatFrameStart FindMatFrameStart(std::span<const std::uint8_t> datagram) {
    const std::uint8_t* begin = datagram.data();
    const std::uint8_t* end = begin + datagram.size();
    for (const std::uint8_t* p = begin; p != end; ++p) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, kMatRowMarker, static_cast<std::size_t>(end - p)));
        if (!p) break;
        if (p + 1 == end) return {MatFrameSearch::Failed, static_cast<std::size_t>(p - begin)};
        // After a marker that is passed over the search moves on by one byte, so the second of two
        // adjacent markers gets its turn: in 01 5A 5A 03 the frame starts at offset 2.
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
        // The search accepts index 32, but there are only rows 0 to 31: such a frame start is
        // valid and writes no cells itself.
        if (r >= kMatRows) continue;
        const std::size_t available = static_cast<std::size_t>(end - (p + 2));
        // A row cut off by the frame's end fills only its first columns: with the marker at byte
        // 1100, 18 bytes remain after the index, so columns 18 to 31 keep their values.
        const std::size_t n = std::min(kMatColumns, available);
        std::int32_t* row = cells.data() + r * kMatColumns;
        // Rows are written in frame order, so where two writes meet the same cell the later one
        // stays.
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
    // Since the offset is at least 1 here, a datagram of exactly 1120 bytes never decodes; it ends
    // up either ignored or failed.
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

// Stops the link while the queues and buffers that its callback uses still exist.
UDPManager::~UDPManager() { Stop(); }

void UDPManager::Start() {
    if (udpClient_.Stopped()) return;  // disabled before it started: a disabled link is never opened
    // Clears the cells before the receiver starts, as the callback writes them from then on.
    colorAList_.fill(0);
    colorQueue.SetCapacity(queueCapacity);
    UdpReceiverSettings settings;
    settings.bindAddress = ip;
    settings.port = port;
    settings.acceptedSenders = acceptedSenders;
    settings.expectedSender = expectedSender;
    settings.receiveBufferBytes = receiveBufferBytes;
    settings.datagramBytes = 65536;  // any UDP datagram, so a long one is searched whole
    settings.pause = std::chrono::milliseconds(2);
    // Outside a frame loop the machine's clock stamps the datagrams instead.
    clock_ = Loop() ? &Loop()->clock() : &MachineClock();
    settings.clock = clock_;
    failure = udpClient_.Start(
        settings, isReceive,
        [this](const Datagram& datagram, std::string& why) {
            switch (DecodeMatDatagram(datagram.bytes, ReceiveBytes_, colorAList_, &why)) {
                case MatDatagramResult::Decoded:
                    // Queues a copy, because the next datagram decodes into the same array.
                    colorQueue.Push(MatCellList(colorAList_.begin(), colorAList_.end()));
                    if (keepStampedFrames.load(std::memory_order_relaxed)) {
                        MatFrameCells cells;
                        // Narrowing loses nothing: the cells start at 0 and are only ever written
                        // from single bytes.
                        for (std::size_t i = 0; i < kMatCells; ++i) cells[i] = static_cast<std::uint8_t>(colorAList_[i]);
                        stampedQueue.Push(cells, datagram.arrivedNs);
                    }
                    return DatagramOutcome::Delivered;
                case MatDatagramResult::Ignored: return DatagramOutcome::Ignored;
                case MatDatagramResult::Failed: break;
            }
            return DatagramOutcome::Failed;
        },
        LogLinkFailures("mat link", udpClient_));
    // A failed set-up is not thrown: it stays readable in failure and error, and goes to the log.
    if (failure) {
        error = failure.Status("error: ");
        Log::Error("mat link on port " + std::to_string(port) + ": " + error);
    }
}

void UDPManager::OnDisable() { Stop(); }

void UDPManager::Stop() {
    isReceive = false;
    udpClient_.Stop();
}

}  // namespace footstation
