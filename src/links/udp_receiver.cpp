#include "links/udp_receiver.h"

#include <stdexcept>

namespace fs {

void UdpReceiver::Start(const std::string& address, int port, std::function<void()> loop) {
    const auto parsed = ParseIpv4(address);
    if (!parsed) throw std::invalid_argument("not an IPv4 address: \"" + address + "\"");
    if (port < 0 || port > 65535) throw std::invalid_argument("not a UDP port: " + std::to_string(port));
    auto socket = std::make_unique<UdpSocket>();
    socket->Bind(*parsed, static_cast<std::uint16_t>(port));
    socket->SetBroadcast(true);
    boundPort_ = socket->LocalPort();
    socket_ = std::move(socket);
    try {
        thread_ = std::jthread(std::move(loop));
    } catch (...) {
        socket_.reset();
        throw;
    }
}

void UdpReceiver::Stop() {
    if (stopped_) return;
    stopped_ = true;
    if (socket_) socket_->Close();
    if (thread_.joinable()) thread_.join();
    socket_.reset();
}

}  // namespace fs
