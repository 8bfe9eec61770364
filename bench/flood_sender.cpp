// flood_sender: garbage datagrams at a steady rate to several local ports, for the flood
// benchmark (bench/flood_bench.sh). Loopback only: the source and the target are 127.x.y.z.
//
//   flood_sender --from 127.0.0.2 --ports 21010,21012,21014 --rate 100000 --bytes 8 --seconds 20
//
// --rate is datagrams a second to each port. Prints how many it sent to each port.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/udp_socket.h"

int main(int argc, char** argv) {
    std::string from = "127.0.0.1", ports;
    double rate = 100000, seconds = 10;
    std::size_t bytes = 8;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--from") from = value;
        else if (key == "--ports") ports = value;
        else if (key == "--rate") rate = std::atof(value.c_str());
        else if (key == "--bytes") bytes = static_cast<std::size_t>(std::atol(value.c_str()));
        else if (key == "--seconds") seconds = std::atof(value.c_str());
        else {
            std::fprintf(stderr, "flood_sender: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    const auto source = footstation::ParseIpv4(from);
    if (!source || (*source >> 24) != 127) {
        std::fprintf(stderr, "flood_sender: --from must be a loopback address\n");
        return 2;
    }
    std::vector<std::uint16_t> targets;
    for (std::size_t start = 0; start < ports.size();) {
        const auto comma = ports.find(',', start);
        targets.push_back(static_cast<std::uint16_t>(std::atoi(ports.substr(start, comma - start).c_str())));
        start = comma == std::string::npos ? ports.size() : comma + 1;
    }
    if (targets.empty()) {
        std::fprintf(stderr, "flood_sender: --ports P,P,...\n");
        return 2;
    }
    footstation::UdpSocket socket;
    socket.Bind(*source, 0);
    const std::vector<std::uint8_t> garbage(bytes, 0x5A);
    std::vector<std::uint64_t> sent(targets.size(), 0);
    // In slices of a millisecond: each slice sends what is due by its end.
    const auto start = std::chrono::steady_clock::now();
    const auto stop = start + std::chrono::duration<double>(seconds);
    for (auto now = start; now < stop; now = std::chrono::steady_clock::now()) {
        const double due = rate * std::chrono::duration<double>(now - start).count();
        for (std::size_t k = 0; k < targets.size(); ++k)
            for (; static_cast<double>(sent[k]) < due; ++sent[k]) socket.SendTo(garbage, {footstation::kLoopbackAddress, targets[k]});
        std::this_thread::sleep_until(now + std::chrono::milliseconds(1));
    }
    for (std::size_t k = 0; k < targets.size(); ++k)
        std::printf("sent %llu datagrams to port %u (%.0f a second)\n", static_cast<unsigned long long>(sent[k]), targets[k],
                    static_cast<double>(sent[k]) / seconds);
    return 0;
}
