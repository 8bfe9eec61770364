// Mat datagrams from the network: the frame search and the row decoder must take any bytes, write
// only cells 0..1023 with byte values, and do exactly what the plain byte-by-byte reading of the
// datagram format below does.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "links/udp_manager.h"

namespace {

using footstation::kMatFrameBytes;

// The reference: every step one byte at a time.
footstation::MatDatagramResult Reference(const std::uint8_t* d, std::size_t size, std::array<std::int32_t, 1024>& cells) {
    if (size < kMatFrameBytes) return footstation::MatDatagramResult::Ignored;
    std::size_t start = size;
    for (std::size_t i = 0; i < size; ++i) {
        if (d[i] != 0x5A) continue;
        if (i + 1 >= size) return footstation::MatDatagramResult::Failed;
        if (d[i + 1] <= 0x20) {
            start = i;
            break;
        }
    }
    if (start == size || start == 0) return footstation::MatDatagramResult::Ignored;
    if (size - start < kMatFrameBytes) return footstation::MatDatagramResult::Failed;
    const std::uint8_t* f = d + start;
    for (std::size_t i = 0; i + 1 < kMatFrameBytes; ++i) {
        if (f[i] != 0x5A) continue;
        const std::size_t r = f[i + 1];
        for (std::size_t j = 0; j < 32 && i + j + 2 <= kMatFrameBytes - 1; ++j)
            if (r <= 31) cells[r * 32 + j] = f[i + 2 + j];
    }
    return footstation::MatDatagramResult::Decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::int32_t, 1024> cells, expected;
    cells.fill(-1);
    expected.fill(-1);
    std::array<std::uint8_t, kMatFrameBytes> frame{};
    std::string why;
    const auto result = footstation::DecodeMatDatagram({data, size}, frame, cells, &why);
    if (result != Reference(data, size, expected)) std::abort();
    if ((result == footstation::MatDatagramResult::Failed) == why.empty()) std::abort();
    if (cells != expected) std::abort();
    for (std::int32_t v : cells)
        if (v < -1 || v > 255) std::abort();
    if (result == footstation::MatDatagramResult::Decoded) {
        const footstation::MatFrameStart start = footstation::FindMatFrameStart({data, size});
        if (start.offset == 0 || std::memcmp(frame.data(), data + start.offset, kMatFrameBytes) != 0) std::abort();
    }
    return 0;
}
