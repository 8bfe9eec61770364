/*
 * Turns CIDR texts into base and mask pairs once, at construction, so that checking a sender is
 * only a mask and a comparison per network.
 */
#include "links/sender_filter.h"

#include <charconv>
#include <stdexcept>

namespace footstation {

std::vector<std::string> DefaultAcceptedSenders() {
    return {"127.0.0.0/8", "10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "169.254.0.0/16"};
}

SenderFilter::SenderFilter(const std::vector<std::string>& networks) {
    for (const std::string& text : networks) {
        const auto slash = text.find('/');
        const auto address = ParseIpv4(std::string_view(text).substr(0, slash));
        unsigned bits = 32;
        bool ok = address.has_value();
        if (ok && slash != std::string::npos) {
            const char* b = text.data() + slash + 1;
            const char* e = text.data() + text.size();
            auto r = std::from_chars(b, e, bits);
            // The number must reach the end of the text: "/16x", "/" and "/33" are all refused.
            ok = b != e && r.ec == std::errc() && r.ptr == e && bits <= 32;
        }
        if (!ok) throw std::invalid_argument("not an IPv4 network: \"" + text + "\"");
        // Shifting a 32-bit value by 32 is undefined, so /0 gets its mask separately. For /12 the
        // shift is 20 and the mask 0xFFF00000.
        const Ipv4Address mask = bits == 0 ? 0 : ~Ipv4Address{0} << (32 - bits);
        networks_.push_back({*address & mask, mask});
    }
}

// With no networks nothing is accepted.
bool SenderFilter::Accepts(Ipv4Address sender) const {
    for (const Network& n : networks_)
        if ((sender & n.mask) == n.base) return true;
    return false;
}

}  // namespace footstation
