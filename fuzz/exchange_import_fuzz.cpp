// Another program's file handed to Import…: any bytes must read as a C3D file, a force table or a
// refusal with its reason, never a crash; a C3D file read must write and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/c3d_file.h"
#include "exchange/recording_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const footstation::ImportedRecording r = footstation::ReadForImport(bytes, {}, {});
    if (r.ok() == !r.error.empty()) std::abort();
    if (r.ok() && r.samples.zuoList.size() != r.samples.youList.size()) std::abort();
    const footstation::C3dRead c3d = footstation::ReadC3d(bytes);
    if (c3d.file.has_value() == !c3d.error.empty()) std::abort();
    if (c3d.file && c3d.file->frames < 100000) {
        const footstation::C3dRead again = footstation::ReadC3d(footstation::WriteC3d(*c3d.file));
        if (!again.file || again.file->frames != c3d.file->frames || again.file->analog.size() != c3d.file->analog.size())
            std::abort();
    }
    return 0;
}
