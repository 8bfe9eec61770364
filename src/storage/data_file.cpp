#include "storage/data_file.h"

#include <simdjson.h>

#include "platform/folders.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace footstation {

LineEnding NativeLineEnding() {
#ifdef _WIN32
    return LineEnding::CrLf;
#else
    return LineEnding::Lf;
#endif
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// A sample's members in the file's order.
constexpr std::array<std::string_view, 9> kSampleNames = {"posX",     "posY",        "sum",
                                                           "TopLeft",  "TopRight",    "BottomLeft",
                                                           "BottomRight", "textureX", "textureY"};

float WeighingScaleCapture::*const kSampleFields[9] = {
    &WeighingScaleCapture::posX,     &WeighingScaleCapture::posY,        &WeighingScaleCapture::sum,
    &WeighingScaleCapture::TopLeft,  &WeighingScaleCapture::TopRight,    &WeighingScaleCapture::BottomLeft,
    &WeighingScaleCapture::BottomRight, &WeighingScaleCapture::textureX, &WeighingScaleCapture::textureY};

// The most characters one number takes: "-123456789000000.0" (18) or "\"-Infinity\"" (11).
constexpr std::size_t kMaxNumberChars = 24;

// Writes one number at `p` and returns the end. std::to_chars in scientific form gives the
// shortest digits that read back to the same float; the notation is then laid out here, since
// to_chars' own fixed form prints large values with all their binary digits (123456788103168 for
// 1.2345679E+14) where the file wants the shortest digits.
char* WriteNumber(char* p, float value) {
    if (std::isnan(value)) {
        std::memcpy(p, "\"NaN\"", 5);
        return p + 5;
    }
    if (std::isinf(value)) {
        if (value > 0) {
            std::memcpy(p, "\"Infinity\"", 10);
            return p + 10;
        }
        std::memcpy(p, "\"-Infinity\"", 11);
        return p + 11;
    }
    char sci[32];
    const auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char* s = sci;
    const char* end = result.ptr;
    if (*s == '-') {
        *p++ = '-';
        ++s;
    }
    // s is "d[.ddd]e±XX": collect the digits and the decimal exponent.
    char digits[12];
    int count = 0;
    const char* e = s;
    for (; *e != 'e'; ++e)
        if (*e != '.') digits[count++] = *e;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);

    if (value != 0.0f && (exponent < -4 || exponent >= 15)) {
        // Exponent notation: the mantissa as to_chars gave it, then "E", the sign and at least two
        // digits (to_chars already writes the sign and two digits).
        const std::size_t mantissa = static_cast<std::size_t>(e - s);
        std::memcpy(p, s, mantissa);
        p += mantissa;
        *p++ = 'E';
        const std::size_t rest = static_cast<std::size_t>(end - (e + 1));
        std::memcpy(p, e + 1, rest);
        return p + rest;
    }
    if (exponent >= 0) {
        // Integer part: the first exponent + 1 digits, padded with zeros; then the fraction.
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i) *p++ = i < count ? digits[i] : '0';
        *p++ = '.';
        if (count > whole) {
            for (int i = whole; i < count; ++i) *p++ = digits[i];
        } else {
            *p++ = '0';  // the ".0" of a text that would have no point
        }
        return p;
    }
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *p++ = '0';
    for (int i = 0; i < count; ++i) *p++ = digits[i];
    return p;
}

// What comes before each member's number: "{" or ",", the quoted name and ":", padded to 16 bytes
// so that it is copied as one fixed-size block (the buffer always has room for the padding).
struct MemberPrefix {
    char text[16] = {};
    std::size_t size = 0;
};

constexpr std::array<MemberPrefix, 9> MakeMemberPrefixes() {
    std::array<MemberPrefix, 9> prefixes{};
    for (std::size_t k = 0; k < kSampleNames.size(); ++k) {
        MemberPrefix& m = prefixes[k];
        m.text[m.size++] = k == 0 ? '{' : ',';
        m.text[m.size++] = '"';
        for (char c : kSampleNames[k]) m.text[m.size++] = c;
        m.text[m.size++] = '"';
        m.text[m.size++] = ':';
    }
    return prefixes;
}

constexpr std::array<MemberPrefix, 9> kMemberPrefixes = MakeMemberPrefixes();

char* WriteSample(char* p, const WeighingScaleCapture& s) {
    for (std::size_t k = 0; k < kMemberPrefixes.size(); ++k) {
        std::memcpy(p, kMemberPrefixes[k].text, sizeof kMemberPrefixes[k].text);
        p += kMemberPrefixes[k].size;
        p = WriteNumber(p, s.*kSampleFields[k]);
    }
    *p++ = '}';
    return p;
}

// Member names and punctuation of one sample, without its numbers.
constexpr std::size_t kSampleFrame =
    sizeof("{\"posX\":,\"posY\":,\"sum\":,\"TopLeft\":,\"TopRight\":,\"BottomLeft\":,\"BottomRight\":,"
           "\"textureX\":,\"textureY\":},") - 1;
constexpr std::size_t kMaxSampleChars = kSampleFrame + 9 * kMaxNumberChars;

void AppendList(std::string& out, const std::vector<WeighingScaleCapture>& list) {
    out += '[';
    // Samples are formatted into a stack buffer in blocks and appended, so the string grows by
    // large, amortised steps.
    constexpr std::size_t kBlock = 64;
    char buffer[kBlock * kMaxSampleChars];
    for (std::size_t i = 0; i < list.size();) {
        char* p = buffer;
        const std::size_t stop = std::min(list.size(), i + kBlock);
        for (; i < stop; ++i) {
            if (i > 0) *p++ = ',';
            p = WriteSample(p, list[i]);
        }
        out.append(buffer, static_cast<std::size_t>(p - buffer));
    }
    out += ']';
}

}  // namespace

void AppendDataFileNumber(std::string& out, float value) {
    char buffer[kMaxNumberChars];
    out.append(buffer, static_cast<std::size_t>(WriteNumber(buffer, value) - buffer));
}

std::string WriteDataFileText(const Pressure1& recording, LineEnding ending) {
    std::string out;
    // A typical sample takes about 170 characters; reserving that avoids most regrowth.
    out.reserve(32 + (recording.zuoList.size() + recording.youList.size()) * 176);
    out += "{\"zuoList\":";
    AppendList(out, recording.zuoList);
    out += ",\"youList\":";
    AppendList(out, recording.youList);
    out += '}';
    out += ending == LineEnding::CrLf ? "\r\n" : "\n";
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

namespace od = simdjson::ondemand;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// How well a member name matches a field name: 2 exact, 1 ignoring case, 0 not at all.
int MatchRank(std::string_view key, std::string_view name) {
    if (key == name) return 2;
    return EqualsIgnoringCase(key, name) ? 1 : 0;
}

// The JSON number grammar: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool IsJsonNumber(std::string_view t) {
    std::size_t i = 0;
    const std::size_t n = t.size();
    auto digit = [&](std::size_t k) { return k < n && t[k] >= '0' && t[k] <= '9'; };
    if (i < n && t[i] == '-') ++i;
    if (!digit(i)) return false;
    if (t[i] == '0') {
        ++i;
    } else {
        while (digit(i)) ++i;
    }
    if (i < n && t[i] == '.') {
        ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    return i == n;
}

// For a valid JSON number whose value is out of a float's range: true when its magnitude is at
// least 1 (too large), false when it is below 1 (too small, so it rounds to 0).
bool MagnitudeAtLeastOne(std::string_view t) {
    const std::size_t start = t[0] == '-' ? 1 : 0;
    std::size_t mantissaEnd = t.find_first_of("eE");
    if (mantissaEnd == std::string_view::npos) mantissaEnd = t.size();
    std::size_t point = t.find('.');
    if (point == std::string_view::npos || point > mantissaEnd) point = mantissaEnd;
    std::size_t firstNonZero = mantissaEnd;
    for (std::size_t k = start; k < mantissaEnd; ++k) {
        if (t[k] != '0' && t[k] != '.') {
            firstNonZero = k;
            break;
        }
    }
    if (firstNonZero == mantissaEnd) return false;  // the value is 0
    // Decimal exponent of the first non-zero digit, then the explicit exponent on top.
    long long exponent = firstNonZero < point ? static_cast<long long>(point - firstNonZero) - 1
                                              : -static_cast<long long>(firstNonZero - point);
    if (mantissaEnd < t.size()) {
        std::size_t k = mantissaEnd + 1;
        bool negative = false;
        if (t[k] == '+' || t[k] == '-') negative = t[k++] == '-';
        long long explicitExponent = 0;
        for (; k < t.size() && explicitExponent < 1'000'000'000LL; ++k)  // beyond that, far out of range either way
            explicitExponent = explicitExponent * 10 + (t[k] - '0');
        exponent += negative ? -explicitExponent : explicitExponent;
    }
    return exponent >= 0;
}

// What reading `text` takes in memory, at most: the text with the parser's padding, the parser's
// index of 4 bytes per structural character and value, and one sample per "{". Counted in half
// index entries: a "," ":" or "[" may be followed by a value, a string has two quotes.
std::uint64_t ReadingMemoryEstimate(std::string_view text) {
    std::uint64_t halves = 0, braces = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
#ifdef __SSE2__
    // 16 bytes at a time: each comparison gives 0xFF per match, and subtracting it counts one. The
    // byte counters are summed into 64 bits (psadbw) before they can overflow.
    auto sum = [](__m128i counts) {
        const __m128i s = _mm_sad_epu8(counts, _mm_setzero_si128());
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(s)) + static_cast<std::uint64_t>(_mm_extract_epi16(s, 4));
    };
    const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'), listClose = _mm_set1_epi8(']');
    const __m128i listOpen = _mm_set1_epi8('['), comma = _mm_set1_epi8(','), colon = _mm_set1_epi8(':');
    const __m128i quote = _mm_set1_epi8('"');
    while (end - p >= 16) {
        __m128i twos = _mm_setzero_si128(), fours = _mm_setzero_si128(), ones = _mm_setzero_si128(),
                opens = _mm_setzero_si128();
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i o = _mm_cmpeq_epi8(v, open);
            opens = _mm_sub_epi8(opens, o);
            twos = _mm_sub_epi8(twos, _mm_or_si128(o, _mm_or_si128(_mm_cmpeq_epi8(v, close), _mm_cmpeq_epi8(v, listClose))));
            fours = _mm_sub_epi8(fours, _mm_or_si128(_mm_cmpeq_epi8(v, listOpen),
                                                     _mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, colon))));
            ones = _mm_sub_epi8(ones, _mm_cmpeq_epi8(v, quote));
        }
        halves += 2 * sum(twos) + 4 * sum(fours) + sum(ones);
        braces += sum(opens);
    }
#endif
    for (; p != end; ++p) {
        switch (*p) {
            case '{': braces += 1; halves += 2; break;
            case '}':
            case ']': halves += 2; break;
            case '[':
            case ',':
            case ':': halves += 4; break;
            case '"': halves += 1; break;
            default: break;
        }
    }
    return text.size() + simdjson::SIMDJSON_PADDING + 2 * halves + sizeof(WeighingScaleCapture) * braces;
}

// The largest text whose parser is kept for the next read: a few hours of recording.
constexpr std::size_t kKeptParserBytes = 256u << 20;

// Reads one JSON document into a recording, keeping the member path for error messages.
class Reader {
public:
    Reader(std::string_view text, std::size_t bomLength, const DataFileLimits& limits)
        : text_(text), bomLength_(bomLength), limits_(limits) {}

    // Refuses a text beyond the size limit, or one whose reading would take more memory than the
    // limits allow, before anything is parsed or allocated.
    void CheckSize(std::uint64_t fileBytes) {
        if (fileBytes > limits_.maxBytes)
            Fail("the file is " + std::to_string(fileBytes) + " bytes long, more than the " +
                     std::to_string(limits_.maxBytes) + " bytes a recording may have",
                 nullptr);
        const std::uint64_t need = ReadingMemoryEstimate(text_);
        const std::uint64_t allowed = limits_.memoryFactor * fileBytes + limits_.memorySlackBytes;
        if (need > allowed)
            Fail("the file of " + std::to_string(fileBytes) + " bytes holds too many values for a recording of its size " +
                     "(reading it would take about " + std::to_string(need >> 20) + " MB, more than the " +
                     std::to_string(allowed >> 20) + " MB allowed for it)",
                 nullptr);
    }

    RecordingRead Read(const simdjson::padded_string_view json) {
        // One parser per thread, kept for the next read (its index, 4 bytes per byte of text, is
        // then ready); a text beyond kKeptParserBytes gets a parser of its own, freed with the read,
        // so one large file does not keep its memory for the rest of the run.
        static thread_local od::parser kept;
        std::optional<od::parser> own;
        od::parser& parser = json.length() <= kKeptParserBytes ? kept : own.emplace();
        base_ = json.data();
        od::document doc;
        Check(parser.iterate(json).get(doc), nullptr, nullptr);
        od::object root;
        od::json_type type{};
        Check(doc.type().get(type), nullptr, &doc);
        if (type != od::json_type::object) Fail(std::string("the text is ") + TypeName(type) + ", not a JSON object", nullptr);
        const simdjson::error_code rootError = doc.get_object().get(root);
        if (rootError == simdjson::INCOMPLETE_ARRAY_OR_OBJECT) {
            // The parser checks the last token first: the text does not end with a closing brace.
            Fail("the text does not end with the recording's closing brace (it is cut short, or text follows it)",
                 base_ + text_.size());
        }
        Check(rootError, nullptr, &doc);

        RecordingRead read;
        read.zuoList.emplace();
        read.youList.emplace();
        int zuoRank = 0, youRank = 0;
        for (auto member : root) {
            od::field field;
            Check(std::move(member).get(field), nullptr, &doc);
            std::string_view key;
            Check(Key(field, key), nullptr, &doc);
            const int zr = MatchRank(key, "zuoList");
            const int yr = MatchRank(key, "youList");
            if (zr > 0 && zr >= zuoRank) {
                zuoRank = zr;
                top_ = "zuoList";
                read.zuoList = ReadList(field.value(), doc);
            } else if (yr > 0 && yr >= youRank) {
                youRank = yr;
                top_ = "youList";
                read.youList = ReadList(field.value(), doc);
            } else {
                top_ = key;
                SkipValue(field.value(), doc, 2);
            }
            top_ = {};
        }
        // Past the root object the iterator must be at the end of the text.
        const char* trailing = nullptr;
        if (doc.current_location().get(trailing) == simdjson::SUCCESS)
            Fail("text follows the recording's closing brace", trailing);
        return read;
    }

    // Reads `json`, a list of samples cut from a longer list, appending them to `list`.
    void ReadPiece(const simdjson::padded_string_view json, std::vector<WeighingScaleCapture>& list) {
        static thread_local od::parser parser;
        base_ = json.data();
        od::document doc;
        Check(parser.iterate(json).get(doc), nullptr, nullptr);
        od::array array;
        Check(doc.get_array().get(array), nullptr, &doc);
        for (auto element : array) {
            od::value sampleValue;
            Check(std::move(element).get(sampleValue), nullptr, &doc);
            list.push_back(ReadSample(sampleValue, doc));
        }
        const char* trailing = nullptr;
        if (doc.current_location().get(trailing) == simdjson::SUCCESS) Fail("text follows the piece", trailing);
    }

private:
    std::optional<std::vector<WeighingScaleCapture>> ReadList(od::value value, od::document& doc) {
        od::json_type type{};
        Check(value.type().get(type), nullptr, &doc);
        if (type == od::json_type::null) {
            bool isNull = false;
            Check(value.is_null().get(isNull), nullptr, &doc);
            if (!isNull) Fail("not a valid null", TokenStart(value));
            return std::nullopt;
        }
        if (type != od::json_type::array)
            Fail(std::string("a list of samples (or null) was expected, not ") + TypeName(type), TokenStart(value));
        od::array array;
        Check(value.get_array().get(array), nullptr, &doc);
        std::vector<WeighingScaleCapture> list;
        // A written sample takes at least 119 characters: room for the text's worth of samples,
        // shared by two lists, spares most of the regrowth of a long recording.
        list.reserve(std::min(text_.size() / 240, limits_.maxSamplesPerList));
        std::size_t index = 0;
        for (auto element : array) {
            od::value sampleValue;
            index_ = index;
            if (index >= limits_.maxSamplesPerList) {
                index_ = kNoIndex;
                const std::size_t seconds = limits_.maxSamplesPerList / 50;
                const std::string span = seconds == 0          ? ""
                                         : seconds % 3600 == 0 ? " (" + std::to_string(seconds / 3600) + " hours at 50 a second)"
                                                               : " (" + std::to_string(seconds) + " s at 50 a second)";
                Fail("the list holds more than " + std::to_string(limits_.maxSamplesPerList) + " samples" + span, nullptr);
            }
            Check(std::move(element).get(sampleValue), nullptr, &doc);
            list.push_back(ReadSample(sampleValue, doc));
            ++index;
        }
        index_ = kNoIndex;
        return list;
    }

    WeighingScaleCapture ReadSample(od::value value, od::document& doc) {
        od::json_type type{};
        Check(value.type().get(type), nullptr, &doc);
        if (type != od::json_type::object)
            Fail(std::string("a sample object was expected, not ") + TypeName(type), TokenStart(value));
        od::object object;
        Check(value.get_object().get(object), nullptr, &doc);
        WeighingScaleCapture sample;
        int ranks[9] = {};
        std::size_t expected = 0;  // members usually come in the written order
        for (auto member : object) {
            od::field field;
            Check(std::move(member).get(field), nullptr, &doc);
            std::string_view key;
            Check(Key(field, key), nullptr, &doc);
            int best = -1, bestRank = 0;
            if (expected < 9 && key == kSampleNames[expected]) {
                best = static_cast<int>(expected);
                bestRank = 2;
            } else {
                for (std::size_t k = 0; k < 9; ++k) {
                    const int rank = MatchRank(key, kSampleNames[k]);
                    if (rank > bestRank) {
                        best = static_cast<int>(k);
                        bestRank = rank;
                        if (rank == 2) break;
                    }
                }
            }
            member_ = key;
            if (best < 0) {
                SkipValue(field.value(), doc, 4);
                continue;
            }
            const float number = ReadNumber(field.value(), doc);
            const auto k = static_cast<std::size_t>(best);
            if (bestRank >= ranks[k]) {
                ranks[k] = bestRank;
                sample.*kSampleFields[k] = number;
            }
            expected = k + 1;
        }
        member_ = {};
        return sample;
    }

    float ReadNumber(od::value value, od::document& doc) {
        // The token's first character tells a number (the common case) from everything else.
        std::string_view token = value.raw_json_token();
        const char first = token.empty() ? '\0' : token[0];
        if (first != '-' && (first < '0' || first > '9')) return ReadOtherThanNumber(value, doc);
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
            token.remove_suffix(1);
        if (!IsJsonNumber(token)) Fail("\"" + Shorten(token) + "\" is not a JSON number", token.data());
        float result = 0.0f;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), result);
        if (ec == std::errc::result_out_of_range) {
            if (MagnitudeAtLeastOne(token))
                Fail("the number " + Shorten(token) + " does not fit a 32-bit float", token.data());
            return token[0] == '-' ? -0.0f : 0.0f;
        }
        if (ec != std::errc() || end != token.data() + token.size())
            Fail("\"" + Shorten(token) + "\" is not a JSON number", token.data());
        return result;
    }

    // A sample member that is not a number: one of the three strings of the non-finite values, or
    // an error.
    float ReadOtherThanNumber(od::value value, od::document& doc) {
        od::json_type type{};
        Check(value.type().get(type), nullptr, &doc);
        if (type == od::json_type::string) {
            const char* where = TokenStart(value);
            std::string_view s;
            Check(value.get_string().get(s), where, &doc);
            if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
            if (s == "Infinity") return std::numeric_limits<float>::infinity();
            if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
            Fail("the string \"" + Shorten(s) + "\" is not a number (only \"NaN\", \"Infinity\" and \"-Infinity\" are)",
                 where);
        }
        Fail(std::string("a number was expected, not ") + TypeName(type), TokenStart(value));
    }

    // Walks a value that the recording does not use, so that it is checked as JSON all the same.
    // `depth` is the value's nesting level (the root object is 1); the walk goes no deeper than
    // the limit, so no text can exhaust the stack.
    void SkipValue(od::value value, od::document& doc, std::size_t depth) {
        od::json_type type{};
        const char* where = TokenStart(value);
        Check(value.type().get(type), where, &doc);
        if (depth > limits_.maxDepth && (type == od::json_type::object || type == od::json_type::array))
            Fail("the text nests deeper than " + std::to_string(limits_.maxDepth) + " levels", where);
        switch (type) {
            case od::json_type::object: {
                od::object object;
                Check(value.get_object().get(object), where, &doc);
                for (auto member : object) {
                    od::field field;
                    Check(std::move(member).get(field), nullptr, &doc);
                    std::string_view key;
                    Check(Key(field, key), nullptr, &doc);
                    SkipValue(field.value(), doc, depth + 1);
                }
                break;
            }
            case od::json_type::array: {
                od::array array;
                Check(value.get_array().get(array), where, &doc);
                for (auto element : array) {
                    od::value v;
                    Check(std::move(element).get(v), nullptr, &doc);
                    SkipValue(v, doc, depth + 1);
                }
                break;
            }
            case od::json_type::number: {
                std::string_view token = value.raw_json_token();
                while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                                          token.back() == '\r'))
                    token.remove_suffix(1);
                if (!IsJsonNumber(token)) Fail("\"" + Shorten(token) + "\" is not a JSON number", token.data());
                break;
            }
            case od::json_type::string: {
                std::string_view s;
                Check(value.get_string().get(s), where, &doc);
                break;
            }
            case od::json_type::boolean: {
                bool b = false;
                Check(value.get_bool().get(b), where, &doc);
                break;
            }
            case od::json_type::null: {
                bool isNull = false;
                Check(value.is_null().get(isNull), where, &doc);
                if (!isNull) Fail("not a valid null", where);
                break;
            }
        }
    }

    // A member's name. Names without escapes are taken from the text as they stand (the parser has
    // already checked where each string ends); only the rest are unescaped.
    static simdjson::error_code Key(od::field& field, std::string_view& key) {
        const char* start = reinterpret_cast<const char*>(field.key().raw());
        const char* p = start;
        while (*p != '"' && *p != '\\') ++p;
        if (*p == '"') {
            key = std::string_view(start, static_cast<std::size_t>(p - start));
            return simdjson::SUCCESS;
        }
        return field.unescaped_key().get(key);
    }

    static const char* TypeName(od::json_type type) {
        switch (type) {
            case od::json_type::array: return "a list";
            case od::json_type::object: return "an object";
            case od::json_type::number: return "a number";
            case od::json_type::string: return "a string";
            case od::json_type::boolean: return "true or false";
            case od::json_type::null: return "null";
        }
        return "an unknown value";
    }

    static std::string Shorten(std::string_view s) {
        if (s.size() > 40) return std::string(s.substr(0, 40)) + "…";
        return std::string(s);
    }

    static const char* TokenStart(od::value& value) { return value.raw_json_token().data(); }

    void Check(simdjson::error_code error, const char* where, od::document* doc) {
        if (error == simdjson::SUCCESS) return;
        if (!where && doc) {
            const char* location = nullptr;
            if (doc->current_location().get(location) == simdjson::SUCCESS) where = location;
        }
        std::string what;
        switch (error) {
            case simdjson::EMPTY: what = "the file holds no data"; break;
            case simdjson::INCOMPLETE_ARRAY_OR_OBJECT: what = "the text ends before the recording is complete"; break;
            case simdjson::UTF8_ERROR: what = "the text is not valid UTF-8"; break;
            case simdjson::UNCLOSED_STRING: what = "a string is not closed"; break;
            case simdjson::STRING_ERROR: what = "a string holds an invalid escape or character"; break;
            case simdjson::TAPE_ERROR: what = "the JSON structure is broken (a missing or extra comma, bracket or brace)"; break;
            case simdjson::INCORRECT_TYPE:
            case simdjson::T_ATOM_ERROR:
            case simdjson::F_ATOM_ERROR:
            case simdjson::N_ATOM_ERROR: what = "a value is not valid JSON"; break;
            case simdjson::DEPTH_ERROR: what = "the text nests too deeply"; break;
            case simdjson::CAPACITY: what = "the text is too large"; break;
            default: what = std::string("the text is not valid JSON (") + simdjson::error_message(error) + ")"; break;
        }
        if (!where && (error == simdjson::INCOMPLETE_ARRAY_OR_OBJECT || error == simdjson::UNCLOSED_STRING))
            where = base_ + text_.size();  // it runs to the end of the text
        Fail(what, where);
    }

    [[noreturn]] void Fail(const std::string& what, const char* where) {
        std::string message = "data file: " + what;
        const std::string path = Path();
        if (!path.empty()) message += " at " + path;
        if (where && base_ && where >= base_ && where <= base_ + text_.size()) {
            const std::size_t offset = static_cast<std::size_t>(where - base_);
            std::size_t line = 1, lineStart = 0;
            for (std::size_t i = 0; i < offset; ++i) {
                if (text_[i] == '\n') {
                    ++line;
                    lineStart = i + 1;
                }
            }
            message += (path.empty() ? " at line " : " (line ") + std::to_string(line) + ", column " +
                       std::to_string(offset - lineStart + 1 + (line == 1 ? bomLength_ : 0)) +
                       (path.empty() ? "" : ")");
        }
        throw DataFileError(message);
    }

    std::string_view text_;     // the text after any byte-order mark
    std::size_t bomLength_;
    const DataFileLimits& limits_;
    const char* base_ = nullptr;  // where text_ starts in the parser's buffer
    // Where the reader is, for messages: a top-level member, a sample's index, a sample's member.
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    std::string_view top_;
    std::size_t index_ = kNoIndex;
    std::string_view member_;

    std::string Path() const {
        std::string path(top_);
        if (index_ != kNoIndex) path += "[" + std::to_string(index_) + "]";
        if (!member_.empty()) path += "." + std::string(member_);
        return path;
    }
};

std::size_t ByteOrderMarkLength(std::string_view text) {
    return text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// Reads a data file in the written form (see ReadDataFileInPieces) from a window over the file:
// the top level and the extent of each sample are scanned here, and the samples of each stretch
// of about a quarter of a piece are read by the Reader. Anything outside the written form throws
// NotWritten (the whole reader then reads the file); a stop asked by the progress throws Stopped.
class PieceReader {
public:
    struct NotWritten {};
    struct Stopped {};

    PieceReader(RegularFileStream& file, const DataFilePieces& pieces, const DataFileLimits& limits)
        : file_(file), pieces_(pieces), limits_(limits), buffer_(std::max<std::size_t>(pieces.pieceBytes, 16)),
          batchBytes_(std::max<std::size_t>(pieces.pieceBytes / 4, 1)) {}

    RecordingRead Read() {
        if (At(0) == 0xEF && At(1) == 0xBB && At(2) == 0xBF) pos_ = bom_ = 3;
        SkipSpace();
        Expect('{');
        RecordingRead read;
        read.zuoList.emplace();
        read.youList.emplace();
        int zuoRank = 0, youRank = 0;
        SkipSpace();
        if (At(pos_) == '}') {
            ++pos_;
        } else {
            for (;;) {
                const std::string key = Key();
                SkipSpace();
                Expect(':');
                SkipSpace();
                const int zr = MatchRank(key, "zuoList");
                const int yr = MatchRank(key, "youList");
                if (zr > 0 && zr >= zuoRank) {
                    zuoRank = zr;
                    read.zuoList = List();
                } else if (yr > 0 && yr >= youRank) {
                    youRank = yr;
                    read.youList = List();
                } else {
                    throw NotWritten{};  // other members: the whole reader checks them
                }
                SkipSpace();
                const int c = At(pos_++);
                if (c == '}') break;
                if (c != ',') throw NotWritten{};
                SkipSpace();
            }
        }
        SkipSpace();
        if (At(pos_) != kEnd) throw NotWritten{};
        return read;
    }

private:
    static constexpr int kEnd = -1;

    // The byte at file offset `off` (0 … 255), or kEnd past the file's end.
    int At(std::uint64_t off) {
        while (off >= start_ + length_)
            if (!Fill()) return kEnd;
        return static_cast<unsigned char>(buffer_[static_cast<std::size_t>(off - start_)]);
    }

    // Reads the next piece; the window keeps what lies from keep_ on (a stretch being gathered).
    bool Fill() {
        if (ended_) return false;
        const auto drop = static_cast<std::size_t>(std::min(keep_, pos_) - start_);
        if (drop > 0) {
            std::memmove(buffer_.data(), buffer_.data() + drop, length_ - drop);
            start_ += drop;
            length_ -= drop;
        }
        if (buffer_.size() - length_ < pieces_.pieceBytes / 2 + 1) buffer_.resize(std::max(buffer_.size() * 2, length_ + pieces_.pieceBytes));
        std::string error;
        const std::size_t got = file_.Read(buffer_.data() + length_, std::min(buffer_.size() - length_, std::max<std::size_t>(pieces_.pieceBytes, 1)), error);
        if (!error.empty()) throw DataFileError("data file: " + error);
        if (got == 0) {
            ended_ = true;
            return false;
        }
        // The whole reader's memory check, counted piece by piece (its estimate adds up byte by byte).
        estimate_ += ReadingMemoryEstimate(std::string_view(buffer_.data() + length_, got)) - simdjson::SIMDJSON_PADDING;
        if (estimate_ + simdjson::SIMDJSON_PADDING - bom_ > limits_.memoryFactor * file_.Size() + limits_.memorySlackBytes)
            throw NotWritten{};
        length_ += got;
        read_ += got;
        if (pieces_.progress && !pieces_.progress(read_, file_.Size())) throw Stopped{};
        return true;
    }

    void SkipSpace() {
        for (int c = At(pos_); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = At(pos_)) ++pos_;
        keep_ = pos_;
    }

    void Expect(char c) {
        if (At(pos_) != static_cast<unsigned char>(c)) throw NotWritten{};
        ++pos_;
    }

    // A member name of printable ASCII without escapes (anything else: the whole reader).
    std::string Key() {
        Expect('"');
        std::string key;
        for (int c = At(pos_++); c != '"'; c = At(pos_++)) {
            if (c < 0x20 || c > 0x7E || c == '\\' || key.size() > 256) throw NotWritten{};
            key += static_cast<char>(c);
        }
        return key;
    }

    // A list of samples (or null), its samples read a stretch at a time.
    std::optional<std::vector<WeighingScaleCapture>> List() {
        if (At(pos_) == 'n') {
            for (char c : std::string_view("null")) Expect(c);
            const int next = At(pos_);
            if (next != ' ' && next != '\t' && next != '\n' && next != '\r' && next != ',' && next != '}') throw NotWritten{};
            return std::nullopt;
        }
        Expect('[');
        std::vector<WeighingScaleCapture> list;
        const std::uint64_t listStart = pos_;
        bool reserved = false;
        SkipSpace();
        if (At(pos_) == ']') {
            ++pos_;
            return list;
        }
        std::uint64_t stretch = pos_;
        std::size_t gathered = 0;
        for (;;) {
            keep_ = stretch;
            const std::uint64_t end = ValueEnd(pos_);
            pos_ = end;
            if (list.size() + ++gathered > limits_.maxSamplesPerList) throw NotWritten{};
            while (At(pos_) == ' ' || At(pos_) == '\t' || At(pos_) == '\n' || At(pos_) == '\r') ++pos_;
            const int c = At(pos_);
            if (c != ',' && c != ']') throw NotWritten{};
            if (c == ']' || end - stretch >= batchBytes_) {
                ReadStretch(stretch, end, list);
                gathered = 0;
                if (!reserved) {
                    reserved = true;
                    Reserve(list, end - listStart);
                }
            }
            ++pos_;
            if (c == ']') {
                keep_ = pos_;
                return list;
            }
            while (At(pos_) == ' ' || At(pos_) == '\t' || At(pos_) == '\n' || At(pos_) == '\r') ++pos_;
            if (gathered == 0) stretch = pos_;
        }
    }

    // Room for the samples the rest of the file holds at the first stretch's bytes per sample, so
    // that a long list is allocated once and about as long as it is: of the first list read, half
    // of what follows (both lists are usually as long), of a later one all of it.
    void Reserve(std::vector<WeighingScaleCapture>& list, std::uint64_t bytes) {
        if (list.empty() || pos_ >= file_.Size()) return;
        const double perSample = static_cast<double>(bytes) / static_cast<double>(list.size());
        const double rest = static_cast<double>(file_.Size() - pos_) / perSample;
        const double s = static_cast<double>(list.size());
        const double expected = listsReserved_++ == 0 ? (rest + s) / 2.0 : rest + s;
        list.reserve(static_cast<std::size_t>(std::min(expected * 1.01 + 16.0, static_cast<double>(limits_.maxSamplesPerList))));
    }

    // The end of the value at `start` (one past its last byte), found by its brackets and quotes;
    // whether it is valid the Reader decides.
    std::uint64_t ValueEnd(std::uint64_t start) {
        const int first = At(start);
        const bool scalar = first != '{' && first != '[' && first != '"';
        if (scalar && first != '-' && (first < '0' || first > '9') && first != 't' && first != 'f' && first != 'n')
            throw NotWritten{};
        std::size_t depth = 0;
        bool inString = false, escape = false;
        std::uint64_t off = start;
        for (;;) {
            if (off >= start_ + length_ && !Fill()) {
                if (scalar) return off;
                throw NotWritten{};
            }
            const char* b = buffer_.data();
            for (std::size_t i = static_cast<std::size_t>(off - start_); i < length_; ++i) {
                const char c = b[i];
                if (inString) {
                    if (escape) {
                        escape = false;
                    } else if (c == '\\') {
                        escape = true;
                    } else if (c == '"') {
                        inString = false;
                        if (depth == 0) return start_ + i + 1;
                    }
                    continue;
                }
                if (scalar) {
                    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ']' || c == '}') return start_ + i;
                    continue;
                }
                switch (c) {
                    case '"': inString = true; break;
                    case '{':
                    case '[':
                        // A sample is at level 3 (the root object is 1).
                        if (++depth + 2 > limits_.maxDepth) throw NotWritten{};
                        break;
                    case '}':
                    case ']':
                        if (--depth == 0) return start_ + i + 1;
                        break;
                    default: break;
                }
            }
            off = start_ + length_;
        }
    }

    // Reads the samples in [from, to) of the file (whole samples and the commas between them).
    void ReadStretch(std::uint64_t from, std::uint64_t to, std::vector<WeighingScaleCapture>& list) {
        const auto n = static_cast<std::size_t>(to - from);
        if (stretch_.size() < n + 2 + simdjson::SIMDJSON_PADDING) stretch_.resize(n + 2 + simdjson::SIMDJSON_PADDING);
        stretch_[0] = '[';
        std::memcpy(stretch_.data() + 1, buffer_.data() + (from - start_), n);
        stretch_[n + 1] = ']';
        const std::string_view text(stretch_.data(), n + 2);
        try {
            Reader(text, 0, limits_).ReadPiece(simdjson::padded_string_view(text.data(), text.size(), stretch_.size()), list);
        } catch (const DataFileError&) {
            throw NotWritten{};
        }
    }

    RegularFileStream& file_;
    const DataFilePieces& pieces_;
    const DataFileLimits& limits_;
    std::vector<char> buffer_;   // the window: file offsets start_ … start_ + length_
    std::uint64_t start_ = 0;
    std::size_t length_ = 0;
    std::uint64_t pos_ = 0;      // the next byte to look at
    std::uint64_t keep_ = 0;     // the window keeps the bytes from here on
    std::uint64_t read_ = 0;
    std::uint64_t estimate_ = 0;
    std::uint64_t bom_ = 0;
    bool ended_ = false;
    int listsReserved_ = 0;
    const std::size_t batchBytes_;
    std::vector<char> stretch_;  // a stretch's samples as a padded JSON list
};

}  // namespace

std::optional<RecordingRead> ReadDataFileInPieces(const std::filesystem::path& path, const DataFilePieces& pieces,
                                                  const DataFileLimits& limits) {
    {
        RegularFileStream file;
        if (file.Open(path, limits.maxBytes).empty()) {
            try {
                return PieceReader(file, pieces, limits).Read();
            } catch (const PieceReader::Stopped&) {
                return std::nullopt;
            } catch (const PieceReader::NotWritten&) {
            }
        }
    }
    return ReadDataFile(path, limits);
}

RecordingRead ReadDataFileText(std::string_view text, const DataFileLimits& limits) {
    const std::size_t size = text.size();
    const std::size_t bom = ByteOrderMarkLength(text);
    text.remove_prefix(bom);
    Reader(text, bom, limits).CheckSize(size);
    const simdjson::padded_string padded(text);
    Reader reader(std::string_view(padded.data(), padded.size()), bom, limits);
    return reader.Read(padded);
}

RecordingRead ReadDataFile(const std::filesystem::path& path, const DataFileLimits& limits) {
    // Read straight into a buffer with the parser's padding, so the text is not copied again.
    simdjson::padded_string padded;
    std::size_t size = 0;
    const std::string error = ReadRegularFile(
        path, limits.maxBytes,
        [&](std::size_t n) {
            padded = simdjson::padded_string(n);
            return padded.data();
        },
        size);
    if (!error.empty()) throw DataFileError("data file: " + error);
    std::string_view text(padded.data(), size);
    const std::size_t bom = ByteOrderMarkLength(text);
    text.remove_prefix(bom);
    Reader reader(text, bom, limits);
    reader.CheckSize(size);
    return reader.Read(simdjson::padded_string_view(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING));
}

}  // namespace footstation
