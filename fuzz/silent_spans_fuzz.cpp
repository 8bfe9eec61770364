// A recording's silent-span side file comes from disk like its data file: the reader must take any
// bytes, keep only well-formed spans, and what it keeps must survive a round trip through the
// writer unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/silent_spans.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<footstation::SilentSpan> spans = footstation::ReadSilentSpansText(text);
    for (const footstation::SilentSpan& s : spans)
        if (s.end <= s.first) std::abort();
    if (footstation::ReadSilentSpansText(footstation::WriteSilentSpansText(spans)) != spans) std::abort();
    return 0;
}
