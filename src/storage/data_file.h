#pragma once
// The data file: a recording's samples as one line of JSON text.
//
// As written (every byte fixed):
//
//   {"zuoList":[S,S,…],"youList":[S,S,…]}<line terminator>
//   S = {"posX":n,"posY":n,"sum":n,"TopLeft":n,"TopRight":n,"BottomLeft":n,"BottomRight":n,
//        "textureX":n,"textureY":n}
//
//   - compact: no white space between tokens; every member always, in this order; an empty list
//     is [].
//   - n: the shortest decimal that reads back to the same 32-bit float (at most 9 significant
//     digits), "." as the point; fixed notation for magnitudes from 1E-04 up to below 1E+15, else
//     exponent notation with "E", a sign and at least two digits (1E-05, 1.5E+15); ".0" is
//     appended when the text has none of ".", "E", "e" (0.0, 12.0, -3.0; 12.5 stays).
//   - non-finite values as the strings "NaN", "Infinity", "-Infinity".
//   - pure ASCII (UTF-8 without a byte-order mark); the line terminator is the platform's:
//     CR LF on Windows, LF elsewhere.
//
// As read (lenient where it is harmless, strict where a value could be wrong):
//
//   - one JSON object, then nothing but white space; a leading UTF-8 byte-order mark is skipped.
//   - "zuoList" and "youList" at the top level, each an array of objects or null; inside a sample
//     the nine members above. Names match exactly first, then ignoring ASCII letter case; when
//     several members match one field, an exact match wins over a case-insensitive one, and the
//     last of equal rank wins. Members in any order; other members are ignored (but must be
//     valid JSON) at both levels.
//   - a number in any JSON number form, rounded once to the nearest 32-bit float; a number too
//     large for a 32-bit float is an error, one too small to be distinguished from 0 reads as a
//     (signed) 0. The strings "NaN", "Infinity", "-Infinity" are the non-finite values.
//   - an absent sample member reads as 0; an absent list as an empty list; a null list as no list.
//   - anything else is an error (DataFileError) whose message says what was wrong and where:
//     the member path (zuoList[3].sum) and the line and column of the text.
//   - limits (DataFileLimits), so that no file can crash the reader or exhaust the memory: the
//     nesting depth; the samples in a list; the file's size, checked before anything is read; and
//     the memory the reading would take, estimated from the text before any sample is allocated
//     (a recording's text needs a little over twice its size; a text dense with tiny values needs
//     many times its size and is refused).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "storage/recording.h"

namespace footstation {

enum class LineEnding { Lf, CrLf };

// CR LF on Windows, LF elsewhere.
LineEnding NativeLineEnding();

// The whole data file's text for `recording`, line terminator included.
std::string WriteDataFileText(const Pressure1& recording, LineEnding ending = NativeLineEnding());

// Appends one number in the data file's form (see above) to `out`.
void AppendDataFileNumber(std::string& out, float value);

// What a data file's text holds.
struct RecordingRead {
    std::optional<std::vector<WeighingScaleCapture>> zuoList;  // nullopt: the member was null
    std::optional<std::vector<WeighingScaleCapture>> youList;  // absent member: an empty list
};

class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DataFileLimits {
    std::size_t maxDepth = 64;                          // nesting levels (the root object is 1)
    std::size_t maxSamplesPerList = 24 * 3600 * 50;     // 24 hours at 50 samples a second
    std::uint64_t maxBytes = std::uint64_t{2} << 30;    // 2 GiB: 24 hours of long samples
    // The reading may take at most memoryFactor × the text's size + memorySlackBytes.
    std::uint64_t memoryFactor = 3;
    std::uint64_t memorySlackBytes = 64u << 20;
};

// Reads a data file's text. Throws DataFileError when the text is not a recording or is beyond
// the limits.
RecordingRead ReadDataFileText(std::string_view text, const DataFileLimits& limits = {});

// Reads the data file at `path` (without an extra copy of its text). Throws DataFileError when
// the file cannot be read (the message names the path; a named pipe, a device or a folder is
// refused without blocking, a file beyond the size limit before it is read) or is not a recording.
RecordingRead ReadDataFile(const std::filesystem::path& path, const DataFileLimits& limits = {});

// Reading a data file in pieces (ReadDataFileInPieces): the text read at a time, and who hears how
// far the read has come.
struct DataFilePieces {
    std::size_t pieceBytes = 1u << 20;
    // Called after each piece with the bytes read so far and the file's size; false stops the read.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
};

// Reads the data file at `path` with ReadDataFile's result and errors, holding only a window of its
// text (a piece, and the samples of a few hundred kilobytes of it parsed at a time) beside the
// samples: a written recording of any length reads in memory bounded by its samples. A text that is
// not in the written form (other members, escaped names, an error anywhere) is read again whole by
// ReadDataFile, so what it says is what ReadDataFile says. Returns nullopt when `progress` stopped
// the read.
std::optional<RecordingRead> ReadDataFileInPieces(const std::filesystem::path& path, const DataFilePieces& pieces = {},
                                                  const DataFileLimits& limits = {});

}  // namespace footstation
