// Data files come from disk, where anything may have happened to them: the reader must take any
// bytes and either read a recording or throw DataFileError. What it reads must survive a round
// trip through the writer unchanged.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/data_file.h"

namespace {

bool Same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

void ExpectSame(const std::vector<fs::WeighingScaleCapture>& a, const std::vector<fs::WeighingScaleCapture>& b) {
    if (a.size() != b.size()) std::abort();
    for (std::size_t i = 0; i < a.size(); ++i) {
        const fs::WeighingScaleCapture &x = a[i], &y = b[i];
        if (!Same(x.posX, y.posX) || !Same(x.posY, y.posY) || !Same(x.sum, y.sum) || !Same(x.TopLeft, y.TopLeft) ||
            !Same(x.TopRight, y.TopRight) || !Same(x.BottomLeft, y.BottomLeft) || !Same(x.BottomRight, y.BottomRight) ||
            !Same(x.textureX, y.textureX) || !Same(x.textureY, y.textureY))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fs::RecordingRead read;
    try {
        read = fs::ReadDataFileText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const fs::DataFileError& e) {
        if (std::string_view(e.what()).rfind("data file: ", 0) != 0) std::abort();
        return 0;
    }
    fs::Pressure1 p;
    if (read.zuoList) p.zuoList = *read.zuoList;
    if (read.youList) p.youList = *read.youList;
    const fs::RecordingRead again = fs::ReadDataFileText(fs::WriteDataFileText(p));
    ExpectSame(again.zuoList.value(), p.zuoList);
    ExpectSame(again.youList.value(), p.youList);
    return 0;
}
