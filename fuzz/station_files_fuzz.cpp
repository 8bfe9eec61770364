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
    const fs::StationCalibration c = fs::ParseCalibrationFile(text);
    for (const auto* p : {&c.left, &c.right})
        if (*p && !((*p)->kgPerUnit > 0 && std::isfinite((*p)->kgPerUnit))) std::abort();
    if (fs::ParseCalibrationFile(fs::CalibrationFileText(c)) != c) std::abort();
    if (const auto protocols = fs::ParseProtocolsJson(text)) {
        const auto again = fs::ParseProtocolsJson(fs::ProtocolsJson(*protocols));
        if (!again || *again != *protocols) std::abort();
        for (const fs::Protocol& p : *protocols)
            if (fs::ProtocolTrials(p).size() > p.steps.size() * 100) std::abort();
    }
    return 0;
}
