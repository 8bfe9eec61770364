#pragma once
// Which senders a link accepts datagrams from: a list of IPv4 networks in CIDR form
// ("192.168.0.0/16", "10.1.2.3" for one host). The station's devices sit on the local network, so
// by default a link accepts loopback, the private ranges and link-local addresses, and drops (and
// counts) anything else.

#include <string>
#include <vector>

#include "platform/udp_socket.h"

namespace footstation {

std::vector<std::string> DefaultAcceptedSenders();

class SenderFilter {
public:
    SenderFilter() = default;
    // Throws std::invalid_argument naming the first entry that is not a network.
    explicit SenderFilter(const std::vector<std::string>& networks);
    bool Accepts(Ipv4Address sender) const;

private:
    struct Network {
        Ipv4Address base;
        Ipv4Address mask;
    };
    std::vector<Network> networks_;
};

}  // namespace footstation
