#pragma once
// The C3D file format, as its user guide describes it: a 512-byte header block, the parameter
// section (groups of typed parameters, in 512-byte blocks from block 2) and the data section, one
// frame after the other (each frame's 3D points, then its analog samples: every channel of the
// first analog sample of the frame, then of the second, …).
//
// Written by hand: Debian has no C3D library. The writer writes what the station exports: Intel
// byte order, floating-point data (POINT:SCALE −1), no 3D points, analog channels only. The reader
// reads what other programs write: Intel, DEC and MIPS byte orders, floating-point and integer
// data (ANALOG:FORMAT SIGNED or UNSIGNED), 3D points (passed over), more than 65 535 frames
// (TRIAL:ACTUAL_END_FIELD, or POINT:FRAMES −1 and the frames the file holds).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace footstation {

enum class C3dType : std::int8_t { Char = -1, Byte = 1, Int = 2, Float = 4 };

struct C3dParameter {
    std::string name;  // upper case
    std::string description;
    C3dType type = C3dType::Int;
    // The dimensions, the first one varying fastest; none for a single value. A Char parameter's
    // first dimension is its strings' length.
    std::vector<int> dims;
    std::vector<double> numbers;       // Byte, Int, Float
    std::vector<std::string> strings;  // Char: its strings, trailing blanks removed

    static C3dParameter Ints(std::string name, std::vector<double> values, std::vector<int> dims = {});
    static C3dParameter Floats(std::string name, std::vector<double> values, std::vector<int> dims = {});
    // Strings of one length (the longest, the others padded with blanks): dims {length, count}.
    static C3dParameter Strings(std::string name, std::vector<std::string> values);
    // One string: dims {length}.
    static C3dParameter Text(std::string name, std::string value);
};

struct C3dGroup {
    std::string name;  // upper case
    std::string description;
    std::vector<C3dParameter> parameters;

    const C3dParameter* Find(std::string_view parameter) const;
};

struct C3dFile {
    std::vector<C3dGroup> groups;
    std::size_t frames = 0;
    std::size_t points = 0;          // 3D points per frame (the reader passes over their data)
    std::size_t analogChannels = 0;  // ANALOG:USED
    std::size_t analogPerFrame = 1;  // analog samples of each channel per frame
    double pointRate = 0.0;          // frames a second
    // The analog samples in their units (stored value − OFFSET) × GEN_SCALE × SCALE, sample-major:
    // sample s (of frames × analogPerFrame), channel c at [s × analogChannels + c].
    std::vector<float> analog;

    const C3dGroup* Group(std::string_view name) const;
    const C3dParameter* Find(std::string_view group, std::string_view parameter) const;
    // A parameter's numbers, strings or first number; empty / absent when there is no such
    // parameter (or it is of the other kind).
    std::vector<double> Numbers(std::string_view group, std::string_view parameter) const;
    std::vector<std::string> Strings(std::string_view group, std::string_view parameter) const;
    std::optional<double> Number(std::string_view group, std::string_view parameter) const;
    // Adds or replaces the parameter in the group (made when missing).
    void Set(std::string_view group, C3dParameter parameter);
};

// The file's bytes: Intel byte order, floating-point analog data. The writer fills in the
// header's counts and the parameters the format needs for them (POINT:USED, SCALE, RATE,
// DATA_START, FRAMES; ANALOG:USED, RATE; TRIAL:ACTUAL_START_FIELD and ACTUAL_END_FIELD) from the
// fields above; every other parameter is written as given. `points` is not written: the file has
// none.
std::string WriteC3d(const C3dFile& file);

struct C3dRead {
    std::optional<C3dFile> file;
    std::string error;  // why not, with the place
};

C3dRead ReadC3d(std::string_view bytes);

}  // namespace footstation
