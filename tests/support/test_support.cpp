/*
 * Gives the tests a polling wait, a temporary folder that lives as long as its object, a loopback
 * sender, and builders for the two datagram layouts. The text overload of Send hands its bytes to
 * the span overload, so both leave through the one socket bound in the constructor.
 */
#include "support/test_support.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace footstation::test {

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // One last look after the deadline: a condition that came true during the final sleep
        // still counts.
        if (std::chrono::steady_clock::now() > deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("footstation-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        // False means the folder exists already, so a taken name leads to a new draw, not a shared
        // folder.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

LoopbackSender::LoopbackSender(Ipv4Address from) { socket_.Bind(from, 0); }

void LoopbackSender::Send(std::uint16_t port, std::span<const std::uint8_t> bytes) {
    socket_.SendTo(bytes, {kLoopbackAddress, port});
}

void LoopbackSender::Send(std::uint16_t port, const std::string& bytes) {
    Send(port, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string MatDatagram(int (*value)(int row, int column)) {
    std::string d(1, '\0');
    for (int r = 0; r < 32; ++r) {
        d += static_cast<char>(0x5A);
        d += static_cast<char>(r);
        for (int c = 0; c < 32; ++c) d += static_cast<char>(value(r, c));
    }
    // 1 + 32 * 34 = 1089 bytes so far; zeros fill up to 1121.
    d.resize(1 + 1120, '\0');
    return d;
}

std::string PlateDatagram(int topLeft, int bottomLeft, int topRight, int bottomRight, char lead) {
    std::string out;
    for (int v : {topLeft, bottomLeft, topRight, bottomRight}) {
        char field[16];
        // Padding keeps each record at 7 bytes: 42 becomes four spaces and "42".
        std::snprintf(field, sizeof field, "%6d", v);
        out += lead;
        out.append(field, 6);
    }
    return out;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace footstation::test
