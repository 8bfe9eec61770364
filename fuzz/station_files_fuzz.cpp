// The station's own small files, which anyone with access to the data root may change: the
// settings file (and a recording's side file, of the same form) and the protocols file. Their
// readers must take any bytes, and what they accept must write and read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "measure/plate_calibration.h"
#include "recordings/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const footstation::StationCalibration c = footstation::ParseCalibrationFile(text);
    for (const auto* p : {&c.left, &c.right})
        if (*p && !((*p)->kgPerUnit > 0 && std::isfinite((*p)->kgPerUnit))) std::abort();
    if (footstation::ParseCalibrationFile(footstation::CalibrationFileText(c)) != c) std::abort();
    if (const auto protocols = footstation::ParseProtocolsJson(text)) {
        const auto again = footstation::ParseProtocolsJson(footstation::ProtocolsJson(*protocols));
        if (!again || *again != *protocols) std::abort();
        for (const footstation::Protocol& p : *protocols)
            if (footstation::ProtocolTrials(p).size() > p.steps.size() * 100) std::abort();
    }
    return 0;
}
