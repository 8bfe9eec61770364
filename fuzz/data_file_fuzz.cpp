// Data files come from disk, where anything may have happened to them: the reader must take any
// bytes and either read a recording or throw DataFileError. What it reads must survive a round
// trip through the writer unchanged. Each input is read twice: with the station's limits, and
// with limits small enough for inputs of the fuzzer's length to reach every one of them. Read as
// a file in pieces (of 7 bytes, so that the pieces end everywhere), it must give what the whole
// reader gives: the same samples bit for bit, or the same error.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "storage/data_file.h"

namespace {

bool Same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

void ExpectSame(const std::vector<footstation::WeighingScaleCapture>& a, const std::vector<footstation::WeighingScaleCapture>& b) {
    if (a.size() != b.size()) std::abort();
    for (std::size_t i = 0; i < a.size(); ++i) {
        const footstation::WeighingScaleCapture &x = a[i], &y = b[i];
        if (!Same(x.posX, y.posX) || !Same(x.posY, y.posY) || !Same(x.sum, y.sum) || !Same(x.TopLeft, y.TopLeft) ||
            !Same(x.TopRight, y.TopRight) || !Same(x.BottomLeft, y.BottomLeft) || !Same(x.BottomRight, y.BottomRight) ||
            !Same(x.textureX, y.textureX) || !Same(x.textureY, y.textureY))
            std::abort();
    }
}

// Reads `text` with `limits` and checks the round trip of what it read.
void ReadAndRoundTrip(std::string_view text, const footstation::DataFileLimits& limits) {
    footstation::RecordingRead read;
    try {
        read = footstation::ReadDataFileText(text, limits);
    } catch (const footstation::DataFileError& e) {
        if (std::string_view(e.what()).rfind("data file: ", 0) != 0) std::abort();
        return;
    }
    footstation::Pressure1 p;
    if (read.zuoList) p.zuoList = *read.zuoList;
    if (read.youList) p.youList = *read.youList;
    if (p.zuoList.size() > limits.maxSamplesPerList || p.youList.size() > limits.maxSamplesPerList) std::abort();
    // Hundreds of thousands of empty samples write out to tens of megabytes: the round trip of
    // the small-limit read covers the writer.
    if (p.zuoList.size() + p.youList.size() > 20000) return;
    const footstation::RecordingRead again = footstation::ReadDataFileText(footstation::WriteDataFileText(p));
    ExpectSame(again.zuoList.value(), p.zuoList);
    ExpectSame(again.youList.value(), p.youList);
}

void ExpectPiecesAsWhole(std::string_view text, const footstation::DataFileLimits& limits) {
    static const std::filesystem::path file = [] {
        std::string name = (std::filesystem::temp_directory_path() / "data_file_fuzz_XXXXXX").string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) std::abort();
        ::close(fd);
        return std::filesystem::path(name);
    }();
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    std::optional<footstation::RecordingRead> whole, inPieces;
    std::string wholeError, piecesError;
    try {
        whole = footstation::ReadDataFile(file, limits);
    } catch (const footstation::DataFileError& e) {
        wholeError = e.what();
    }
    footstation::DataFilePieces pieces;
    pieces.pieceBytes = 7;
    try {
        inPieces = footstation::ReadDataFileInPieces(file, pieces, limits);
        if (!inPieces) std::abort();  // nothing asked it to stop
    } catch (const footstation::DataFileError& e) {
        piecesError = e.what();
    }
    if (wholeError != piecesError || whole.has_value() != inPieces.has_value()) std::abort();
    if (!whole) return;
    for (const auto& [a, b] : {std::pair{&whole->zuoList, &inPieces->zuoList}, std::pair{&whole->youList, &inPieces->youList}}) {
        if (a->has_value() != b->has_value()) std::abort();
        if (*a) ExpectSame(**a, **b);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAndRoundTrip(text, footstation::DataFileLimits{});
    footstation::DataFileLimits small;
    small.maxDepth = 12;
    small.maxSamplesPerList = 200;
    small.maxBytes = 512 * 1024;
    small.memorySlackBytes = 4096;
    ReadAndRoundTrip(text, small);
    ExpectPiecesAsWhole(text, footstation::DataFileLimits{});
    ExpectPiecesAsWhole(text, small);
    return 0;
}
