// Plate datagrams from the network: the cutter and the reading parser must take any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "links/weighing_scale.h"
#include "links/reading_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    auto list = footstation::CutScaleDatagram({data, size}, &why);
    if (!list) {
        if (size >= footstation::kScaleDatagramBytes || why.empty()) std::abort();
        return 0;
    }
    if (list->size() != 4) std::abort();
    for (const auto& record : *list) {
        if (record.join.size() != 6) std::abort();
        if (auto v = footstation::ParseReading(record.join); v && (*v > 999999 || *v < -99999)) std::abort();
    }
    // The parser on its own, with texts of any length.
    (void)footstation::ParseReading(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
