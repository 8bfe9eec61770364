/*
 * Converts between a C3dFile in memory and the bytes of a C3D file: a 512-byte header, a parameter
 * section and a data section, each starting on a block boundary. WriteC3d sets the parameters the
 * format needs on a copy, lays them out and fills in the positions known only afterwards; it
 * writes analog channels as floats. ReadC3d accepts three processor formats and integer or float
 * samples, gathers groups and parameters, settles the counts from them and the header, and returns
 * scaled analog values or an error text. 3D points are counted to find the analog values, but not
 * read.
 */
#include "exchange/c3d_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace footstation {

namespace {

// Sections are found by block number, counted from 1, so block n starts at byte (n − 1) × 512.
constexpr std::size_t kBlock = 512;

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// ---- writing (Intel: little-endian integers, IEEE floats) ----

void PutU8(std::string& out, unsigned v) { out += static_cast<char>(v & 0xFF); }
void PutI16(std::string& out, int v) {
    const auto u = static_cast<std::uint16_t>(v);
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
}
void PutF32(std::string& out, float v) {
    const auto u = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}
// Overwrites two bytes already in `out`, for values known only after what follows them is written;
// it never lengthens the string.
void PutI16At(std::string& out, std::size_t at, int v) {
    const auto u = static_cast<std::uint16_t>(v);
    out[at] = static_cast<char>(u & 0xFF);
    out[at + 1] = static_cast<char>(u >> 8);
}
void PutF32At(std::string& out, std::size_t at, float v) {
    const auto u = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// The values of a parameter of these dimensions; past 2^40 (more than any file holds) 2^40.
std::size_t ValueCount(const std::vector<int>& dims) {
    // No dimensions means one value, and a dimension of 0 means none. The cap is applied at each
    // step, so the product stays below 2^48 and cannot overflow.
    constexpr std::size_t kMost = std::size_t{1} << 40;
    std::size_t n = 1;
    for (const int d : dims) n = std::min(kMost, n * static_cast<std::size_t>(std::clamp(d, 0, 255)));
    return n;
}

// A count or block number read from a parameter (any type, so any number): 0 when it is not a
// number at least 0, at most `most`.
std::size_t Count(double v, std::size_t most) {
    // Negated so that NaN gives 0 as well; the limit is compared as a double because casting a
    // larger value could be undefined.
    if (!(v >= 0.0)) return 0;
    return v >= static_cast<double>(most) ? most : static_cast<std::size_t>(v);
}

// The dimensions decide how much is written, not the vectors: dimensions {4, 3} give three strings
// of 4 characters, padded or cut. Missing values are written as blanks or 0, and surplus ones are
// left out.
void PutParameterData(std::string& out, const C3dParameter& p) {
    const std::size_t n = ValueCount(p.dims);
    if (p.type == C3dType::Char) {
        const std::size_t length = p.dims.empty() ? 1 : static_cast<std::size_t>(std::max(p.dims[0], 0));
        const std::size_t count = length == 0 ? 0 : n / length;
        for (std::size_t i = 0; i < count; ++i) {
            std::string s = i < p.strings.size() ? p.strings[i] : std::string();
            s.resize(length, ' ');
            out += s;
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double v = i < p.numbers.size() ? p.numbers[i] : 0.0;
        switch (p.type) {
            case C3dType::Byte: PutU8(out, static_cast<unsigned>(static_cast<int>(v))); break;
            case C3dType::Int: PutI16(out, static_cast<int>(v)); break;
            default: PutF32(out, static_cast<float>(v)); break;
        }
    }
}

// One group or parameter entry; `last` gives it the offset 0 that ends the section.
void PutEntry(std::string& out, const std::string& name, int id, const std::string& description,
              const C3dParameter* parameter, bool last) {
    // The reader takes the length as a signed byte, so 127 is the longest name it gets back whole.
    const std::string n = Upper(name).substr(0, 127);
    PutU8(out, static_cast<unsigned>(n.size()));
    PutU8(out, static_cast<unsigned>(static_cast<std::uint8_t>(static_cast<std::int8_t>(id))));
    out += n;
    const std::size_t offsetAt = out.size();
    PutI16(out, 0);
    if (parameter) {
        PutU8(out, static_cast<unsigned>(static_cast<std::uint8_t>(static_cast<std::int8_t>(parameter->type))));
        PutU8(out, static_cast<unsigned>(parameter->dims.size()));
        for (const int d : parameter->dims) PutU8(out, static_cast<unsigned>(d));
        PutParameterData(out, *parameter);
    }
    const std::string d = description.substr(0, 255);
    PutU8(out, static_cast<unsigned>(d.size()));
    out += d;
    // Counted from the offset word itself to the next entry: a group without a description gives
    // 3, two bytes of offset and one of description length.
    PutI16At(out, offsetAt, last ? 0 : static_cast<int>(out.size() - offsetAt));
}

// ---- reading ----

enum class Processor { Intel, Dec, Mips };

// A view of the file's bytes that decodes numbers in the processor's format. It does not own the
// data, and U8 to F32 do not check the position: call Has() for the range first.
class Bytes {
public:
    Bytes(std::string_view data, Processor processor) : data_(data), processor_(processor) {}
    // Compares with what is left instead of adding `at` and `n`, which could wrap for a huge `n`.
    bool Has(std::size_t at, std::size_t n) const { return at <= data_.size() && n <= data_.size() - at; }
    std::uint8_t U8(std::size_t at) const { return static_cast<std::uint8_t>(data_[at]); }
    std::int8_t I8(std::size_t at) const { return static_cast<std::int8_t>(data_[at]); }
    std::uint16_t U16(std::size_t at) const {
        const unsigned a = U8(at), b = U8(at + 1);
        return static_cast<std::uint16_t>(processor_ == Processor::Mips ? (a << 8) | b : a | (b << 8));
    }
    std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    float F32(std::size_t at) const {
        std::uint32_t u = 0;
        if (processor_ == Processor::Mips) {
            for (int i = 0; i < 4; ++i) u = (u << 8) | U8(at + static_cast<std::size_t>(i));
            return std::bit_cast<float>(u);
        }
        for (int i = 3; i >= 0; --i) u = (u << 8) | U8(at + static_cast<std::size_t>(i));
        if (processor_ == Processor::Intel) return std::bit_cast<float>(u);
        // DEC's F floating point: the two 16-bit words swapped, an exponent bias of 128 and the
        // point before the hidden bit: the IEEE reading of the swapped words, over 4.
        u = (u >> 16) | (u << 16);
        if (u == 0) return 0.0f;
        // DEC's 1.0 is stored as 80 40 00 00: the swapped words give 0x40800000, which IEEE reads
        // as 4.0, and a quarter of it is 1.0.
        return std::bit_cast<float>(u) / 4.0f;
    }
    std::string_view Text(std::size_t at, std::size_t n) const { return data_.substr(at, n); }
    std::size_t Size() const { return data_.size(); }

private:
    std::string_view data_;
    Processor processor_;
};

// Takes off the padding of fixed-length text, zero bytes included; leading blanks stay, and a
// blank text becomes empty.
std::string TrimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return std::string(s.substr(0, n));
}

}  // namespace

// Without `dims`, one value becomes a scalar with no dimensions, two values get {2} and no values
// get {0}. The size must be read before `values` is moved away.
C3dParameter C3dParameter::Ints(std::string name, std::vector<double> values, std::vector<int> dims) {
    C3dParameter p;
    p.name = std::move(name);
    p.type = C3dType::Int;
    p.dims = dims.empty() && values.size() != 1 ? std::vector<int>{static_cast<int>(values.size())} : std::move(dims);
    p.numbers = std::move(values);
    return p;
}

C3dParameter C3dParameter::Floats(std::string name, std::vector<double> values, std::vector<int> dims) {
    C3dParameter p = Ints(std::move(name), std::move(values), std::move(dims));
    p.type = C3dType::Float;
    return p;
}

// All strings share one length, the longest one's, at most 255: "Fx" and "Force" give dimensions
// {5, 2}. The length is at least 1, because with 0 PutParameterData would write no strings at all.
C3dParameter C3dParameter::Strings(std::string name, std::vector<std::string> values) {
    C3dParameter p;
    p.name = std::move(name);
    p.type = C3dType::Char;
    std::size_t length = 1;
    for (const std::string& v : values) length = std::max(length, std::min<std::size_t>(v.size(), 255));
    for (std::string& v : values) v.resize(std::min(v.size(), length));
    p.dims = {static_cast<int>(length), static_cast<int>(values.size())};
    p.strings = std::move(values);
    return p;
}

// One dimension only, the length. An empty text has the dimension 0 and is read back as no string
// rather than as an empty one.
C3dParameter C3dParameter::Text(std::string name, std::string value) {
    C3dParameter p;
    p.name = std::move(name);
    p.type = C3dType::Char;
    value.resize(std::min<std::size_t>(value.size(), 255));
    p.dims = {static_cast<int>(value.size())};
    p.strings = {std::move(value)};
    return p;
}

const C3dParameter* C3dGroup::Find(std::string_view parameter) const {
    for (const C3dParameter& p : parameters)
        if (SameName(p.name, parameter)) return &p;
    return nullptr;
}

const C3dGroup* C3dFile::Group(std::string_view name) const {
    for (const C3dGroup& g : groups)
        if (SameName(g.name, name)) return &g;
    return nullptr;
}

const C3dParameter* C3dFile::Find(std::string_view group, std::string_view parameter) const {
    const C3dGroup* g = Group(group);
    return g ? g->Find(parameter) : nullptr;
}

std::vector<double> C3dFile::Numbers(std::string_view group, std::string_view parameter) const {
    const C3dParameter* p = Find(group, parameter);
    return p && p->type != C3dType::Char ? p->numbers : std::vector<double>{};
}

std::vector<std::string> C3dFile::Strings(std::string_view group, std::string_view parameter) const {
    const C3dParameter* p = Find(group, parameter);
    return p && p->type == C3dType::Char ? p->strings : std::vector<std::string>{};
}

std::optional<double> C3dFile::Number(std::string_view group, std::string_view parameter) const {
    const std::vector<double> v = Numbers(group, parameter);
    if (v.empty()) return std::nullopt;
    return v[0];
}

// Replaces a parameter whole, its description included, and keeps its place in the group; a
// missing group or parameter is added at the end.
void C3dFile::Set(std::string_view group, C3dParameter parameter) {
    C3dGroup* g = nullptr;
    for (C3dGroup& candidate : groups)
        if (SameName(candidate.name, group)) g = &candidate;
    if (!g) {
        groups.push_back({Upper(std::string(group)), {}, {}});
        g = &groups.back();
    }
    parameter.name = Upper(parameter.name);
    for (C3dParameter& p : g->parameters)
        if (p.name == parameter.name) {
            p = std::move(parameter);
            return;
        }
    g->parameters.push_back(std::move(parameter));
}

// The parameter section is built before the header because the header names the block where the
// data begins, which depends on the section's length.
std::string WriteC3d(const C3dFile& source) {
    C3dFile file = source;
    const std::size_t frames = file.frames;
    const double rate = file.pointRate;
    file.points = 0;  // analog channels only: a file read with 3D points is written without them
    file.Set("POINT", C3dParameter::Ints("USED", {0.0}));
    // A negative scale marks the samples as floats; the header repeats it at byte 12, where
    // ReadC3d looks.
    file.Set("POINT", C3dParameter::Floats("SCALE", {-1.0}));
    file.Set("POINT", C3dParameter::Floats("RATE", {rate}));
    file.Set("POINT", C3dParameter::Ints("DATA_START", {0}));  // filled in below
    // POINT:FRAMES is a 16-bit number; a longer file says −1 there and its length in TRIAL.
    file.Set("POINT", C3dParameter::Ints("FRAMES", {frames <= 32767 ? static_cast<double>(frames) : -1.0}));
    file.Set("ANALOG", C3dParameter::Ints("USED", {static_cast<double>(file.analogChannels)}));
    file.Set("ANALOG", C3dParameter::Floats("RATE", {rate * static_cast<double>(file.analogPerFrame)}));
    // Splits a number into its low and high 16-bit words: 70000 gives 4464 and 1.
    const auto words = [](std::size_t v) {
        return std::vector<double>{static_cast<double>(v & 0xFFFF), static_cast<double>(v >> 16)};
    };
    // Stored as 16-bit words read unsigned: the low word as a signed value may be negative.
    auto asSigned = [](std::vector<double> v) {
        // 40000 becomes −25536, the same 16 bits and within the range of a signed word.
        for (double& x : v)
            if (x > 32767) x -= 65536;
        return v;
    };
    // Frames count from 1. With no frames the end is 0, below the start, and the reader then turns
    // to the other counts.
    file.Set("TRIAL", C3dParameter::Ints("ACTUAL_START_FIELD", asSigned(words(1))));
    file.Set("TRIAL", C3dParameter::Ints("ACTUAL_END_FIELD", asSigned(words(frames))));

    // The parameter section.
    std::string params;
    params += '\x01';
    params += '\x50';
    params += '\0';  // blocks: filled in below
    params += static_cast<char>(84);  // Intel
    std::size_t dataStartAt = 0;
    // Counted beforehand, because the last entry must be given the offset 0 that ends the list.
    std::size_t entries = 0;
    for (const C3dGroup& g : file.groups) entries += 1 + g.parameters.size();
    std::size_t written = 0;
    for (std::size_t gi = 0; gi < file.groups.size(); ++gi) {
        const C3dGroup& g = file.groups[gi];
        // Group ids start at 1: the first group is written with −1 and its parameters with 1,
        // which is how the reader joins them.
        const int id = static_cast<int>(gi + 1);
        PutEntry(params, g.name, -id, g.description, nullptr, ++written == entries);
        for (const C3dParameter& p : g.parameters) {
            const std::size_t start = params.size();
            PutEntry(params, p.name, id, p.description, &p, ++written == entries);
            // Where the value lies in the entry: 2 bytes of length and id, 10 of name, 2 of
            // offset, 2 of type and dimension count, so 16 after its start. This holds only while
            // DATA_START has no dimensions.
            if (g.name == "POINT" && p.name == "DATA_START" && dataStartAt == 0) dataStartAt = start + 2 + p.name.size() + 2 + 2;
        }
    }
    params.resize((params.size() + kBlock - 1) / kBlock * kBlock, '\0');
    const std::size_t paramBlocks = params.size() / kBlock;
    params[2] = static_cast<char>(paramBlocks);
    // The header is block 1 and the parameters start in block 2, so three parameter blocks put the
    // data in block 5.
    const std::size_t dataStartBlock = 2 + paramBlocks;
    PutI16At(params, dataStartAt, static_cast<int>(dataStartBlock));

    std::string out(kBlock, '\0');
    out[0] = 2;
    out[1] = 0x50;
    PutI16At(out, 2, static_cast<int>(file.points));
    PutI16At(out, 4, static_cast<int>(file.analogChannels * file.analogPerFrame));
    PutI16At(out, 6, 1);
    PutI16At(out, 8, static_cast<int>(std::min<std::size_t>(frames, 65535)));  // 0 after the first: no frames
    PutI16At(out, 10, 0);
    PutF32At(out, 12, -1.0f);
    PutI16At(out, 16, static_cast<int>(dataStartBlock));
    PutI16At(out, 18, static_cast<int>(file.analogPerFrame));
    PutF32At(out, 20, static_cast<float>(rate));
    PutI16At(out, 2 * 149, 12345);  // word 150: events have 4-character labels
    out += params;

    const std::size_t values = frames * file.analogPerFrame * file.analogChannels;
    out.reserve(out.size() + values * 4 + kBlock);
    const std::size_t at = out.size();
    out.resize(at + values * 4);
    char* p = out.data() + at;
    for (std::size_t i = 0; i < values; ++i) {
        const float v = i < file.analog.size() ? file.analog[i] : 0.0f;
        const auto u = std::bit_cast<std::uint32_t>(v);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p + 4 * i, &u, 4);
        } else {
            for (int b = 0; b < 4; ++b) p[4 * i + static_cast<std::size_t>(b)] = static_cast<char>((u >> (8 * b)) & 0xFF);
        }
    }
    out.resize((out.size() + kBlock - 1) / kBlock * kBlock, '\0');
    return out;
}

C3dRead ReadC3d(std::string_view data) {
    C3dRead result;
    if (data.size() < kBlock) {
        result.error = "not a C3D file: shorter than its 512-byte header";
        return result;
    }
    if (static_cast<std::uint8_t>(data[1]) != 0x50) {
        result.error = "not a C3D file: its second byte is not 0x50";
        return result;
    }
    // The first byte is the block number of the parameters: 2 leads to byte 512. A 0 wraps here
    // and is refused by the next check.
    const std::size_t paramStart = (static_cast<std::size_t>(static_cast<std::uint8_t>(data[0])) - 1) * kBlock;
    if (static_cast<std::uint8_t>(data[0]) == 0 || paramStart + 4 > data.size()) {
        result.error = "damaged C3D file: its parameter section lies outside the file";
        return result;
    }
    Processor processor = Processor::Intel;
    switch (static_cast<std::uint8_t>(data[paramStart + 3])) {
        case 84: processor = Processor::Intel; break;
        case 85: processor = Processor::Dec; break;
        case 86: processor = Processor::Mips; break;
        default:
            result.error = "damaged C3D file: unknown processor type " +
                           std::to_string(static_cast<std::uint8_t>(data[paramStart + 3]));
            return result;
    }
    const Bytes b(data, processor);
    C3dFile file;
    // A block count of 0 is read as one block, and a section said to run past the file ends with
    // it.
    const std::size_t paramEnd = std::min(data.size(), paramStart + std::max<std::size_t>(1, b.U8(paramStart + 2)) * kBlock);

    // Groups first by their id, parameters after them (a parameter may come before its group).
    struct Pending {
        int id;
        C3dParameter p;
    };
    std::vector<std::pair<int, C3dGroup>> groups;
    std::vector<Pending> parameters;
    std::size_t at = paramStart + 4;
    // Each offset leads forward, so the entries cannot form a loop; the guard limits how many are
    // read, and those gathered by then are kept.
    for (int guard = 0; guard < 100000; ++guard) {
        // A negative length marks a locked name in this format, so −5 still means 5 characters. A
        // result of −1 stands for no byte left, and 0 ends the list.
        const int nameLength = b.Has(at, 1) ? std::abs(static_cast<int>(b.I8(at))) : -1;
        if (nameLength == 0) break;
        if (nameLength < 0 || !b.Has(at + 2, static_cast<std::size_t>(nameLength) + 2)) {
            result.error = "damaged C3D file: the parameter section is cut off";
            return result;
        }
        const int id = b.I8(at + 1);
        const std::string name = Upper(std::string(b.Text(at + 2, static_cast<std::size_t>(nameLength))));
        const std::size_t offsetAt = at + 2 + static_cast<std::size_t>(nameLength);
        const int offset = b.U16(offsetAt);
        std::size_t q = offsetAt + 2;
        const auto fail = [&](const std::string& what) {
            result.error = "damaged C3D file: parameter " + name + " " + what;
        };
        if (id < 0) {
            C3dGroup g;
            g.name = name;
            // A description that runs past the file is left out, not treated as damage.
            if (b.Has(q, 1) && b.Has(q + 1, b.U8(q))) g.description = std::string(b.Text(q + 1, b.U8(q)));
            groups.emplace_back(-id, std::move(g));
        } else if (id > 0) {
            C3dParameter p;
            p.name = name;
            if (!b.Has(q, 2)) {
                fail("is cut off");
                return result;
            }
            const int type = b.I8(q);
            if (type != -1 && type != 1 && type != 2 && type != 4) {
                fail("has the unknown type " + std::to_string(type));
                return result;
            }
            p.type = static_cast<C3dType>(type);
            const std::size_t ndims = b.U8(q + 1);
            q += 2;
            if (!b.Has(q, ndims)) {
                fail("is cut off");
                return result;
            }
            for (std::size_t i = 0; i < ndims; ++i) p.dims.push_back(b.U8(q + i));
            q += ndims;
            const std::size_t n = ValueCount(p.dims);
            // The type's magnitude is the value's size in bytes: 1 for characters and bytes, 2 for
            // integers, 4 for floats.
            const std::size_t size = static_cast<std::size_t>(std::abs(type));
            // Checked before anything is reserved, so dimensions such as 255 × 255 × 255 cannot
            // claim memory for values the file does not hold.
            if (!b.Has(q, n * size)) {
                fail("is cut off");
                return result;
            }
            if (p.type == C3dType::Char) {
                const std::size_t length = p.dims.empty() ? 1 : static_cast<std::size_t>(p.dims[0]);
                const std::size_t count = length == 0 ? 0 : n / length;
                for (std::size_t i = 0; i < count; ++i) p.strings.push_back(TrimRight(b.Text(q + i * length, length)));
            } else {
                p.numbers.reserve(n);
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t v = q + i * size;
                    p.numbers.push_back(type == 1 ? static_cast<double>(b.U8(v))
                                        : type == 2 ? static_cast<double>(b.I16(v))
                                                    : static_cast<double>(b.F32(v)));
                }
            }
            q += n * size;
            if (b.Has(q, 1) && b.Has(q + 1, b.U8(q))) p.description = std::string(b.Text(q + 1, b.U8(q)));
            parameters.push_back({id, std::move(p)});
        }
        if (offset == 0) break;
        at = offsetAt + static_cast<std::size_t>(offset);
        if (at >= paramEnd) break;
    }
    std::sort(groups.begin(), groups.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // A name given twice (a group or a parameter in it) counts once, as its first.
    for (auto& [id, g] : groups) {
        C3dGroup* into = nullptr;
        for (C3dGroup& known : file.groups)
            if (known.name == g.name) into = &known;
        if (!into) {
            file.groups.push_back(std::move(g));
            into = &file.groups.back();
        }
        // A parameter whose id belongs to no group is left out.
        for (Pending& p : parameters)
            if (p.id == id && !into->Find(p.p.name)) into->parameters.push_back(std::move(p.p));
    }

    // The header's counts, the parameters' where they say more.
    file.points = b.U16(2);
    const std::size_t perFrameMeasurements = b.U16(4);
    const std::size_t firstFrame = b.U16(6);
    const std::size_t lastFrame = b.U16(8);
    const float scale = b.F32(12);
    std::size_t dataStartBlock = b.U16(16);
    // At least 1, because the measurements per frame are divided by it below.
    file.analogPerFrame = std::max<std::size_t>(1, b.U16(18));
    file.pointRate = b.F32(20);
    if (const auto used = file.Number("POINT", "USED")) file.points = Count(*used, 65535);
    if (const auto start = file.Number("POINT", "DATA_START"); start && *start >= 1) dataStartBlock = Count(*start, 65535);
    if (const auto r = file.Number("POINT", "RATE"); r && *r > 0 && std::isfinite(*r)) file.pointRate = *r;
    // A rate of 0 also turns off the ratio below, which would divide by it.
    if (!std::isfinite(file.pointRate) || file.pointRate < 0) file.pointRate = 0;
    file.analogChannels = file.analogPerFrame ? perFrameMeasurements / file.analogPerFrame : 0;
    if (const auto used = file.Number("ANALOG", "USED")) file.analogChannels = Count(*used, 65535);
    if (const auto r = file.Number("ANALOG", "RATE"); r && *r > 0 && file.pointRate > 0) {
        // 1000 analog samples per second at 100 frames per second give 10 per frame; rounding
        // absorbs the inexactness of rates stored as floats.
        const double ratio = std::round(*r / file.pointRate);
        if (ratio >= 1 && ratio <= 65535) file.analogPerFrame = static_cast<std::size_t>(ratio);
    }

    const bool floating = scale < 0.0f;
    const std::size_t valueSize = floating ? 4 : 2;
    // Each 3D point takes four values. Two points and 6 channels with 10 samples, as floats, make
    // 4 × (8 + 60) = 272 bytes.
    const std::size_t frameSize = valueSize * (file.points * 4 + file.analogChannels * file.analogPerFrame);
    if (dataStartBlock == 0) {
        result.error = "damaged C3D file: no data section";
        return result;
    }
    const std::size_t dataAt = (dataStartBlock - 1) * kBlock;
    // An empty frame or a start past the end gives 0, which avoids a division by zero and a
    // wrapped difference.
    const std::size_t available = frameSize == 0 || dataAt > data.size() ? 0 : (data.size() - dataAt) / frameSize;
    // First and last are both included, so 1 to 100 is 100 frames; a last below the first means
    // none.
    std::size_t frames = lastFrame >= firstFrame ? lastFrame - firstFrame + 1 : 0;
    const std::vector<double> end = file.Numbers("TRIAL", "ACTUAL_END_FIELD");
    const std::vector<double> start = file.Numbers("TRIAL", "ACTUAL_START_FIELD");
    // Two 16-bit words, each stored signed and meant unsigned.
    const auto word32 = [](const std::vector<double>& w) {
        // −25536 becomes 40000; a value already stored unsigned stays.
        const auto word = [](double v) { return v < 0 && v >= -32768 ? Count(v + 65536, 65535) : Count(v, 65535); };
        // 4464 and 1 give 70000. Both words must be there, so the sizes are checked before the
        // call.
        return word(w[0]) | word(w[1]) << 16;
    };
    // TRIAL comes first, as it can hold 32 bits, then POINT:FRAMES where it exceeds the header's
    // count. Otherwise the header's count stands, unless it or POINT:FRAMES marks the recording as
    // too long for it.
    if (end.size() >= 2 && start.size() >= 2 && word32(end) >= word32(start)) {
        frames = word32(end) - word32(start) + 1;
    } else if (const auto n = file.Number("POINT", "FRAMES"); n && *n > static_cast<double>(frames)) {
        frames = Count(*n, std::size_t{1} << 40);
    } else if (lastFrame == 65535 || (n && *n == -1)) {
        frames = available;  // a long file without its length: as many frames as it holds
    }
    if (frameSize == 0) frames = std::min(frames, std::size_t{1} << 32);  // frames with nothing in them
    // Refused before the samples are allocated, so the memory asked for is bounded by the file's
    // size.
    if (frames > available && frameSize != 0) {
        result.error = "damaged C3D file: it says " + std::to_string(frames) + " frames and holds " +
                       std::to_string(available);
        return result;
    }
    file.frames = frames;

    // Analog scaling.
    const std::size_t channels = file.analogChannels;
    std::vector<double> channelScale = file.Numbers("ANALOG", "SCALE");
    std::vector<double> offset = file.Numbers("ANALOG", "OFFSET");
    // Channels without an entry get the scale 1 and the offset 0, and surplus entries are dropped,
    // so the loop can index by channel.
    channelScale.resize(channels, 1.0);
    offset.resize(channels, 0.0);
    const double genScale = file.Number("ANALOG", "GEN_SCALE").value_or(1.0);
    const std::vector<std::string> format = file.Strings("ANALOG", "FORMAT");
    const bool isUnsigned = !format.empty() && SameName(format[0], "UNSIGNED");
    // An OFFSET stored as a signed word belongs with unsigned samples as the unsigned word.
    if (isUnsigned)
        for (double& o : offset)
            if (o < 0) o += 65536;
    file.analog.resize(frames * file.analogPerFrame * channels);
    const std::size_t analogAt = valueSize * file.points * 4;
    for (std::size_t f = 0; f < frames; ++f) {
        const std::size_t frame = dataAt + f * frameSize + analogAt;
        for (std::size_t s = 0; s < file.analogPerFrame; ++s)
            for (std::size_t c = 0; c < channels; ++c) {
                // Channels run fastest: with 8 channels, sample 2 of channel 3 is value 2 × 8 + 3
                // = 19, counted from 0.
                const std::size_t v = frame + (s * channels + c) * valueSize;
                const double raw = floating ? static_cast<double>(b.F32(v))
                                   : isUnsigned ? static_cast<double>(b.U16(v))
                                                : static_cast<double>(b.I16(v));
                // With offset 2048, general scale 1 and channel scale 0.5, a raw 2148 becomes 50.
                // Float samples are scaled the same way.
                file.analog[(f * file.analogPerFrame + s) * channels + c] =
                    static_cast<float>((raw - offset[c]) * genScale * channelScale[c]);
            }
    }
    result.file = std::move(file);
    return result;
}

}  // namespace footstation
