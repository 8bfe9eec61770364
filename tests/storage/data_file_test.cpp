/*
 * Checks the data file's text form from both sides: the writer against golden files and a table of
 * numbers, the reader against texts it must accept or refuse, and the two together on millions of
 * values. Samples are flattened into nine floats in a fixed order, so one bitwise comparison
 * serves the tests, with NaN as the one exception. The recording expected in a golden file is
 * built in code and used for writing as well as reading. A Python script also reads the written
 * text on its own, so an error shared by writer and reader can still show.
 */
#include "storage/data_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "support/run_command.h"
#include "support/test_support.h"

namespace footstation {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(FOOTSTATION_FIXTURES_DIR) / "data_file";
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Comparing patterns rather than values tells -0.0 (0x80000000) from 0.0 (0x00000000), which ==
// treats as equal.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The position in this list is the field number in failure messages and the order of the expected
// values in the tests. It must stay in step with Sample, which fills the members in their declared
// order.
std::vector<float> Values(const WeighingScaleCapture& s) {
    return {s.posX, s.posY, s.sum, s.TopLeft, s.TopRight, s.BottomLeft, s.BottomRight, s.textureX, s.textureY};
}

// Reads nine floats starting at v, so the caller must have that many left in its array.
WeighingScaleCapture Sample(const float* v) { return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]}; }

// Same 32-bit pattern, except that every NaN equals every NaN (the file has one NaN).
bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); }

// An ASSERT here ends this helper alone: the calling test goes on, and only the first difference
// in a list is reported. The sizes are checked first because the loop indexes both lists by the
// length of got.
void ExpectSameList(const std::vector<WeighingScaleCapture>& got, const std::vector<WeighingScaleCapture>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto g = Values(got[i]), w = Values(want[i]);
        for (std::size_t k = 0; k < 9; ++k)
            ASSERT_TRUE(SameFloat(g[k], w[k])) << "sample " << i << " field " << k << ": " << g[k] << " vs " << w[k];
    }
}

// The recording of examples.txt.
Pressure1 Examples() {
    // Has to match examples.txt value for value, since the writer and the reader are both compared
    // with it.
    Pressure1 p;
    p.zuoList.push_back({});
    p.zuoList.push_back({0.1f, 100.0f, 548.0f, 1e-5f, -3.0f, 12.5f, 1057.0f, -0.0f, 0.0001f});
    // The nextafter values sit one float below 1e-4 and 1e15, the bounds where the notation
    // changes: just under 1e-4 takes an exponent, just under 1e15 does not, and 1e15 itself does.
    p.youList.push_back({kNaN, kInf, -kInf, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                         std::nextafter(1e-4f, 0.0f), 1e15f, std::nextafter(1e15f, 0.0f), -1.5e15f});
    p.youList.push_back({-17.67742f, 1.2345679e14f, 0.3f, 2.0f / 3.0f, 123456.79f, -0.00012345f, 16777216.0f, 1e-38f,
                         std::numeric_limits<float>::min()});
    return p;
}

TEST(DataFileWriter, WritesTheGoldenFilesByteForByte) {
    // The line ending is named rather than left to the default, so the bytes match the golden
    // files on each platform.
    EXPECT_EQ(WriteDataFileText(Pressure1{}, LineEnding::Lf), test::ReadFile(kFixtures / "empty.txt"));
    const std::string golden = test::ReadFile(kFixtures / "examples.txt");
    EXPECT_EQ(WriteDataFileText(Examples(), LineEnding::Lf), golden);
    // CR LF changes the terminator and nothing else.
    EXPECT_EQ(WriteDataFileText(Examples(), LineEnding::CrLf), golden.substr(0, golden.size() - 1) + "\r\n");
#ifdef _WIN32
    EXPECT_EQ(NativeLineEnding(), LineEnding::CrLf);
#else
    EXPECT_EQ(NativeLineEnding(), LineEnding::Lf);
#endif
}

TEST(DataFileWriter, NumbersTakeTheFilesForm) {
    // Quotes are part of the expected text for the last three values: JSON has no number for NaN
    // or the infinities, so they are written as strings.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0.0"},         {-0.0f, "-0.0"},          {12.0f, "12.0"},
        {-3.0f, "-3.0"},       {12.5f, "12.5"},          {0.1f, "0.1"},
        {548.0f, "548.0"},     {1e-5f, "1E-05"},         {0.0001f, "0.0001"},
        {5e-5f, "5E-05"},      {1e15f, "1E+15"},         {1.5e15f, "1.5E+15"},
        {1e16f, "1E+16"},      {1.2345679e14f, "123456790000000.0"},  // shortest digits, not all binary digits
        {1e-38f, "1E-38"},     {3.4028235e38f, "3.4028235E+38"},       {1.4e-45f, "1E-45"},
        {kNaN, "\"NaN\""},     {kInf, "\"Infinity\""},   {-kInf, "\"-Infinity\""},
    };
    for (const auto& [value, text] : cases) {
        // AppendDataFileNumber adds to the string it is given, so each case starts with an empty
        // one.
        std::string out;
        AppendDataFileNumber(out, value);
        EXPECT_EQ(out, text);
    }
}

// Checks one number's text against the file's rules without restating the writer: the text must
// read back exactly, carry at most 9 significant digits, use exponent form exactly outside
// 1E-04 ≤ |v| < 1E+15 (with "E", a sign and at least two digits) and never lack both "." and "E".
::testing::AssertionResult HasTheFilesForm(float value, const std::string& text) {
    // Non-finite values are written as quoted strings, to which the number rules below do not
    // apply; they pass here, and NumbersTakeTheFilesForm checks their text.
    if (std::isnan(value) || std::isinf(value)) return ::testing::AssertionSuccess();
    float back = 0;
    // Comparing ptr with the end of the text catches trailing characters that from_chars would
    // leave unread, and comparing bits catches a lost minus sign on zero.
    if (std::from_chars(text.data(), text.data() + text.size(), back).ptr != text.data() + text.size() ||
        Bits(back) != Bits(value))
        return ::testing::AssertionFailure() << text << " does not read back as " << Bits(value);
    const auto e = text.find('E');
    const bool exponentForm = e != std::string::npos;
    const float magnitude = std::fabs(value);
    // Zero is below 1e-4 yet takes the fixed form, so it is left out of the exponent range. Then
    // 1e-4f must have no exponent and 1e15f must have one.
    if (exponentForm != (magnitude != 0 && (magnitude < 1e-4f || magnitude >= 1e15f)))
        return ::testing::AssertionFailure() << text << ": wrong notation";
    // Counts from the "E" itself: "1E-05" leaves 4 characters and passes, "1E-5" leaves 3 and
    // fails.
    if (exponentForm && !(text.size() - e >= 4 && (text[e + 1] == '+' || text[e + 1] == '-')))
        return ::testing::AssertionFailure() << text << ": the exponent needs a sign and two digits";
    if (!exponentForm && text.find('.') == std::string::npos)
        return ::testing::AssertionFailure() << text << ": no point";
    if (text.find('e') != std::string::npos) return ::testing::AssertionFailure() << text << ": lower-case e";
    // Significant digits: the mantissa without sign, point and leading or (fixed form) trailing zeros.
    std::string digits;
    // Stops at the "E" so that the exponent's digits are not counted as significant ones.
    for (char c : text.substr(0, exponentForm ? e : text.size()))
        if (c >= '0' && c <= '9') digits += c;
    // With zeros alone, find_first_not_of gives npos, and the min turns that into erasing the
    // whole string. "0.0" thus ends with no digits, while "123456790000000.0" ends as 12345679,
    // which is 8 digits.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.size() > 9) return ::testing::AssertionFailure() << text << ": more than 9 significant digits";
    return ::testing::AssertionSuccess();
}

// Millions of random 32-bit patterns and every special value through writer and reader.
TEST(DataFile, RoundTripsEveryBitPattern) {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 std::bit_cast<float>(std::uint32_t{0x007FFFFF}),  // the largest subnormal
                                 std::bit_cast<float>(std::uint32_t{0x00400001}),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 kNaN,
                                 -kNaN,
                                 kInf,
                                 -kInf,
                                 7.038531e-26f,  // read through a double these round twice and come out wrong
                                 -7.038531e-26f,
                                 std::nextafter(1e-4f, 0.0f),
                                 1e-4f,
                                 std::nextafter(1e15f, 0.0f),
                                 1e15f};
    // The fixed seed gives the same patterns on each run, so a failure can be repeated.
    std::mt19937 random(20240307);
    constexpr std::size_t kRandom = 4'500'000;
    // Taking raw 32-bit patterns spreads the values over all exponents and also brings in NaNs
    // with various payloads, which a distribution over a numeric range would not do.
    for (std::size_t i = 0; i < kRandom; ++i) values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    while (values.size() % 18 != 0) values.push_back(1.0f);

    Pressure1 p;
    // Nine values make a sample, and the samples go to the two lists in turn. The padding to a
    // multiple of 18 keeps &values[i] good for nine reads and the lists equally long: 19 special
    // and 4,500,000 random values grow by 17 to 4,500,036, which is 250,002 samples a list.
    for (std::size_t i = 0; i < values.size(); i += 9) (i / 9 % 2 == 0 ? p.zuoList : p.youList).push_back(Sample(&values[i]));
    const RecordingRead read = ReadDataFileText(WriteDataFileText(p));
    // Both lists must be present before they are dereferenced below.
    ASSERT_TRUE(read.zuoList && read.youList);
    ExpectSameList(*read.zuoList, p.zuoList);
    ExpectSameList(*read.youList, p.youList);

    // The form of every number, on a share of them (each is checked on its own text).
    std::string text;
    // A step of 7 shares no factor with the 9 fields, so the checked values come from each field
    // position in turn.
    for (std::size_t i = 0; i < values.size(); i += 7) {
        text.clear();
        AppendDataFileNumber(text, values[i]);
        ASSERT_TRUE(HasTheFilesForm(values[i], text));
    }
}

// Texts the reader must accept or refuse, with what they read as. `want` is the left list's first
// sample unless the case says otherwise.
TEST(DataFileReader, Variants) {
    // Holds both kinds of case. When error is set, only name and text matter besides it; otherwise
    // want and the two sizes are checked, each only where the case gives it. The size defaults to
    // -2 because 0 and -1 already mean an empty list and a null one.
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // a fragment of the error message, or null when the text reads
        std::vector<float> want = {};  // the nine fields of zuoList[0]; empty: no check
        int zuoSize = -2;              // -2: no check, -1: no list (null)
        int youSize = -2;
    };
    // The numbers are spelled in different ways on purpose, such as 2 without a point and 3E0 for
    // 3, and must still read as the values in oneToNine.
    const std::string all = R"("posX":1.5,"posY":2,"sum":3E0,"TopLeft":-4,"TopRight":5.0,"BottomLeft":6,)"
                            R"("BottomRight":7,"textureX":8,"textureY":9)";
    const std::vector<float> oneToNine = {1.5f, 2, 3, -4, 5, 6, 7, 8, 9};
    // Lines and columns in the expected messages count from 1. In the case with 3.5E+38 the
    // number's first digit is the 23rd character, hence column 23; in the name cut off after "po"
    // the text has 27 characters, and column 28 is the place just past its end.
    const Case cases[] = {
        {"as written", R"({"zuoList":[{)" + all + R"(}],"youList":[]})", nullptr, oneToNine, 1, 0},
        {"members in another order",
         R"({"youList":[],"zuoList":[{"textureY":9,"textureX":8,"BottomRight":7,"BottomLeft":6,"TopRight":5,)"
         R"("TopLeft":-4,"sum":3,"posY":2,"posX":1.5}]})",
         nullptr, oneToNine, 1, 0},
        {"lower-case names",
         R"({"zuolist":[{"posx":1.5,"posy":2,"sum":3,"topleft":-4,"topright":5,"bottomleft":6,"bottomright":7,)"
         R"("texturex":8,"texturey":9}],"YOULIST":[{}]})",
         nullptr, oneToNine, 1, 1},
        {"an exact name wins over one that ignores case, wherever it stands",
         R"({"zuoList":[{"POSX":7,"posX":1,"posx":8}]})", nullptr, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"the last of equal names wins", R"({"zuoList":[{"sum":1,"sum":2}],"zuoList":[{"sum":3}]})", nullptr,
         {0, 0, 3, 0, 0, 0, 0, 0, 0}, 1},
        {"extra members at both levels, any JSON",
         R"({"version":2,"zuoList":[{"note":{"a":[1,{"b":null}],"c":"\u00e9"},)" + all +
             R"(,"flag":true}],"youList":[],"more":[false,null,-1.5e-3]})",
         nullptr, oneToNine, 1, 0},
        {"missing members read as 0", R"({"zuoList":[{"sum":3}]})", nullptr, {0, 0, 3, 0, 0, 0, 0, 0, 0}, 1, 0},
        {"missing lists read as empty", R"({})", nullptr, {}, 0, 0},
        {"a null list is no list", R"({"zuoList":null,"youList":[]})", nullptr, {}, -1, 0},
        {"white space, a byte-order mark and escaped names",
         "\xEF\xBB\xBF \r\n{ \"zuoList\" : [ { \"pos\\u0058\" : 1.5 } ] }\r\n\t ", nullptr, {1.5f, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"every JSON number form, rounded once to a float",
         R"({"zuoList":[{"posX":-0,"posY":1e2,"sum":1E+2,"TopLeft":0.1e1,"TopRight":548,"BottomLeft":-2.5E-1,)"
         R"("BottomRight":100000000000000000000000000000000000000,"textureX":1e-50,"textureY":-1e-50}]})",
         nullptr, {-0.0f, 100, 100, 1, 548, -0.25f, 1e38f, 0, -0.0f}},
        {"the non-finite strings",
         R"({"zuoList":[{"posX":"NaN","posY":"Infinity","sum":"-Infinity"}]})", nullptr, {kNaN, kInf, -kInf, 0, 0, 0, 0, 0, 0}},
        // Refused.
        {"empty text", "", "the file holds no data"},
        {"white space alone", " \r\n\t  \n", "the file holds no data"},
        {"not an object", "[]", "not a JSON object"},
        {"trailing text", R"({"zuoList":[]} x)", "closing brace"},
        {"a second object", R"({"zuoList":[]}{})", "closing brace"},
        {"truncated", R"({"zuoList":[{"posX":1.5,)", "does not end with the recording's closing brace"},
        {"truncated in a name", R"({"zuoList":[{"posX":1.5,"po)", "a string is not closed at line 1, column 28"},
        {"truncated inside, closed outside", R"({"zuoList":[{"posX":1.5})", "JSON structure is broken"},
        {"a number too large for a float", R"({"zuoList":[{},{"sum":3.5E+38}]})", "does not fit a 32-bit float at zuoList[1].sum (line 1, column 23)"},
        {"a number too large for a double", R"({"youList":[{"posY":-1e400}]})", "does not fit a 32-bit float at youList[0].posY"},
        {"a leading zero", R"({"zuoList":[{"posX":01}]})", "\"01\" is not a JSON number"},
        {"a point without digits", R"({"zuoList":[{"posX":1.}]})", "not a JSON number"},
        {"another string", R"({"zuoList":[{"posX":"nan"}]})", "the string \"nan\" is not a number"},
        {"null for a number", R"({"zuoList":[{"posX":null}]})", "a number was expected, not null at zuoList[0].posX"},
        {"a list that is an object", R"({"youList":{}})", "a list of samples (or null) was expected, not an object at youList"},
        {"a sample that is not an object", R"({"zuoList":[{},[]]})", "a sample object was expected, not a list at zuoList[1]"},
        {"broken JSON in an ignored member", R"({"extra":[1,,2],"zuoList":[]})", "at extra"},
        {"a bad literal in an ignored member", R"({"extra":nul})", "not valid JSON"},
        {"not UTF-8", "{\"extra\":\"\xC3\x28\"}", "UTF-8"},
        {"line and column", "{\n  \"zuoList\": [\n    {\"posX\": 1e39}\n  ]\n}", "(line 3, column 14)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error) {
            try {
                // The result is dropped because returning at all is the failure; the next line is
                // reached only if nothing was thrown.
                ReadDataFileText(c.text);
                ADD_FAILURE() << "read without an error";
            } catch (const DataFileError& e) {
                // A fragment is enough, so a case can pin the reason, the place or both without
                // fixing the whole message.
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
            continue;
        }
        RecordingRead read;
        try {
            read = ReadDataFileText(c.text);
        } catch (const DataFileError& e) {
            ADD_FAILURE() << e.what();
            // Nothing was read, so the checks below would only add misleading failures.
            continue;
        }
        if (c.zuoSize != -2) {
            // Maps a null list to -1, which keeps it apart from an empty list with size 0.
            EXPECT_EQ(read.zuoList ? static_cast<int>(read.zuoList->size()) : -1, c.zuoSize);
        }
        if (c.youSize != -2) {
            EXPECT_EQ(read.youList ? static_cast<int>(read.youList->size()) : -1, c.youSize);
        }
        if (!c.want.empty()) {
            // Guards the call to front() below, which needs a list with at least one sample.
            ASSERT_TRUE(read.zuoList && !read.zuoList->empty());
            const auto got = Values(read.zuoList->front());
            // The bitwise comparison matters here: -1e-50 is too small for a float and must read
            // as -0.0, not 0.0.
            for (std::size_t k = 0; k < 9; ++k) EXPECT_TRUE(SameFloat(got[k], c.want[k])) << "field " << k << ": " << got[k];
        }
    }
}

TEST(DataFile, ReadsTheGoldenFilesBackAndARealRecordingRoundTrips) {
    const RecordingRead examples = ReadDataFile(kFixtures / "examples.txt");
    // If a list came back null, value() would throw and fail the test rather than compare nothing.
    ExpectSameList(examples.zuoList.value(), Examples().zuoList);
    ExpectSameList(examples.youList.value(), Examples().youList);
    const RecordingRead empty = ReadDataFile(kFixtures / "empty.txt");
    // Empty lists must come back as present and empty; a null list would mean something else to
    // the reader.
    EXPECT_TRUE(empty.zuoList && empty.zuoList->empty() && empty.youList && empty.youList->empty());

    const std::string real = test::ReadFile(kFixtures / "pds13cf1_replay.txt");
    const RecordingRead read = ReadDataFileText(real);
    ASSERT_EQ(read.zuoList.value().size(), 25u);
    // Reading and writing again must give the file's own bytes, so this covers layout, member
    // order and number form at once.
    EXPECT_EQ(WriteDataFileText({*read.zuoList, *read.youList}, LineEnding::Lf), real);

    try {
        ReadDataFile(kFixtures / "no such file.txt");
        ADD_FAILURE() << "read a missing file";
    } catch (const DataFileError& e) {
        // The message has to name the file, so that whoever sees the error knows which one was
        // meant.
        EXPECT_NE(std::string(e.what()).find("no such file.txt"), std::string::npos) << e.what();
    }
}

// A JSON reader nobody here wrote reads the written file. Python keeps each number's exact decimal
// value and rounds it once to the nearest 32-bit float itself (through a double it would round
// twice); it also checks the members' names and order and that no number lacks its point.
const char* kPythonReader = R"PY(
import json, struct, sys
from fractions import Fraction
NAMES = ["posX", "posY", "sum", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "textureX", "textureY"]
def bits_of(f):
    return struct.unpack("<I", struct.pack("<f", f))[0]
def value_of(b):
    return Fraction(struct.unpack("<f", struct.pack("<I", b))[0])
def nearest(text):
    q = Fraction(text)
    negative = text.startswith("-")
    m = abs(q)
    b = bits_of(float(m)) if m < Fraction(2) ** 128 else 0x7F800000
    best = None
    for c in (b - 1, b, b + 1):
        if c < 0 or c > 0x7F7FFFFF:
            continue
        d = abs(value_of(c) - m)
        if best is None or d < best[0] or (d == best[0] and c % 2 == 0):
            best = (d, c)
    return best[1] | (0x80000000 if negative else 0)
SPECIAL = {"NaN": 0x7FC00000, "Infinity": 0x7F800000, "-Infinity": 0xFF800000}
def fail(why):
    sys.exit(why)
def pairs(p):
    keys = [k for k, _ in p]
    if keys not in (["zuoList", "youList"], NAMES):
        fail("members %s" % keys)
    return dict(p)
doc = json.load(open(sys.argv[1], encoding="utf-8"), object_pairs_hook=pairs, parse_float=nearest,
                parse_int=lambda s: fail("a number without a point: " + s),
                parse_constant=lambda s: fail("a bare " + s))
for name in ("zuoList", "youList"):
    for s in doc[name]:
        out = []
        for k in NAMES:
            v = s[k]
            out.append(SPECIAL[v] if isinstance(v, str) else v)
        print(name, " ".join("%08x" % b for b in out))
)PY";

TEST(DataFile, APythonJsonReaderReadsTheSameValues) {
    test::TempDir dir;
    Pressure1 p = Examples();
    std::mt19937 random(7);
    // The range takes in negative values as well as positive ones, so signs are tested along with
    // fractions.
    std::uniform_real_distribution<float> load(-50.0f, 450.0f);
    for (int i = 0; i < 2000; ++i) {
        // The rounded value is a whole number and must still be written with a point, such as
        // "12.0", because the script rejects a number without one. Braces evaluate left to right,
        // so the draws fall to the same fields on each run.
        p.zuoList.push_back({load(random), load(random), load(random), std::round(load(random)), 0, 0, 0, 0, 0});
        // Random bit patterns in the first and last fields bring very large, very small and
        // non-finite values to the script.
        p.youList.push_back({std::bit_cast<float>(static_cast<std::uint32_t>(random())), load(random), 0, 0, 0, 0, 0, 0,
                             std::bit_cast<float>(static_cast<std::uint32_t>(random()))});
    }
    p.youList.resize(p.zuoList.size());
    const auto file = dir.path() / "recording.txt";
    const auto script = dir.path() / "read.py";
    // Both temporary streams close at the end of their statements, so the files are complete
    // before Python starts.
    std::ofstream(file, std::ios::binary) << WriteDataFileText(p);
    std::ofstream(script) << kPythonReader;

    // Joining standard error to the output puts the script's reason for stopping into the failure
    // message below.
    const test::CommandResult python =
        test::RunCommand("python3 " + test::ShellQuote(script.string()) + " " + test::ShellQuote(file.string()) + " 2>&1");
    ASSERT_EQ(python.exitCode, 0) << python.output;
    std::istringstream lines(python.output);
    // The script prints one line a sample: the list's name, then nine words of hexadecimal. These
    // counters give each line its index within its own list.
    std::size_t counts[2] = {0, 0};
    std::string list;
    while (lines >> list) {
        const bool left = list == "zuoList";
        ASSERT_TRUE(left || list == "youList") << list;
        const std::vector<WeighingScaleCapture>& want = left ? p.zuoList : p.youList;
        const std::size_t i = counts[left ? 0 : 1]++;
        // Has to come before want[i], since extra samples in the output would otherwise index past
        // the end.
        ASSERT_LT(i, want.size());
        const auto fields = Values(want[i]);
        for (std::size_t k = 0; k < 9; ++k) {
            std::string hex;
            lines >> hex;
            // Each word is a float's bit pattern, not its value: 3f800000 becomes 1.0.
            const float got = std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
            // The script prints 7fc00000 for each NaN whatever its original payload, so SameFloat
            // is needed here in place of a plain comparison of bits.
            ASSERT_TRUE(SameFloat(got, fields[k])) << list << "[" << i << "] field " << k << ": " << hex;
        }
    }
    // The loop checks only the samples that were printed; the final counts catch any that are
    // missing at the end.
    EXPECT_EQ(counts[0], p.zuoList.size());
    EXPECT_EQ(counts[1], p.youList.size());
}

}  // namespace
}  // namespace footstation
