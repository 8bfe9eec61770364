// Reading a data file in pieces gives what reading it whole gives: the same samples bit for bit,
// or the same error, whatever the piece size, on the written form and on every leniency of the
// reader.

#include "storage/data_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "support/test_support.h"

namespace footstation {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(FOOTSTATION_FIXTURES_DIR) / "data_file";

// Reads in binary, so carriage returns and any byte-order mark arrive unchanged. A file that
// cannot be opened gives an empty string here, not an error, which is why the fixture test checks
// for empty text before comparing.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Expects text with bare LF ends: "a\n" becomes "a\r\n", but "a\r\n" would become "a\r\r\n".
std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// What a reading gave: the samples' bytes per list ("null" for a null list) or the error.
std::string Outcome(const std::function<RecordingRead()>& read) {
    // Only DataFileError becomes text to compare; any other exception leaves this function and
    // fails the test.
    try {
        const RecordingRead r = read();
        std::string out;
        for (const auto* list : {&r.zuoList, &r.youList}) {
            // A null list and an empty one must not look alike: the first gives "null|", the
            // second "|0|".
            if (!*list) {
                out += "null|";
                continue;
            }
            // Taking the raw bytes makes the comparison stricter than == on floats: 0.0 differs
            // from -0.0, while a NaN matches a NaN with the same bits.
            out.append(reinterpret_cast<const char*>((*list)->data()), (*list)->size() * sizeof(WeighingScaleCapture));
            // The count closes the list, so three equal samples split two and one do not give the
            // same outcome as one and two.
            out += "|" + std::to_string((*list)->size()) + "|";
        }
        return out;
    } catch (const DataFileError& e) {
        return std::string("error: ") + e.what();
    }
}

struct PiecesTest : ::testing::Test {
    test::TempDir dir;
    // Each call overwrites the same file. The temporary stream is closed at the end of its
    // statement, so the text is complete before a reader opens the path; binary mode keeps the
    // line ends as given.
    std::filesystem::path Write(const std::string& text) {
        const auto path = dir.path() / "recording.txt";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Compares the two readers on `text` for several piece sizes (one byte: every boundary).
    void ExpectSameAsWhole(const std::string& what, const std::string& text, const DataFileLimits& limits = {}) {
        const auto path = Write(text);
        // The whole reader's outcome is the reference, taken once. Two equal errors pass as well
        // as two equal recordings, so this check alone does not tell whether a text is accepted.
        const std::string whole = Outcome([&] { return ReadDataFile(path, limits); });
        // Steps of seven bytes let the boundaries drift through names and numbers, and 1 << 20
        // bytes is more than the short texts hold.
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{4096}, std::size_t{1} << 20}) {
            DataFilePieces pieces;
            pieces.pieceBytes = piece;
            const std::string inPieces = Outcome([&] { return *ReadDataFileInPieces(path, pieces, limits); });
            EXPECT_EQ(inPieces, whole) << what << ", pieces of " << piece << " bytes";
        }
    }
};

TEST_F(PiecesTest, FixturesAndTheirCrLfFormsReadAsWhole) {
    for (const char* name : {"examples.txt", "empty.txt", "pds13cf1_replay.txt"}) {
        const std::string text = Slurp(kFixtures / name);
        ASSERT_FALSE(text.empty()) << name;
        ExpectSameAsWhole(name, text);
        ExpectSameAsWhole(std::string(name) + " in CR LF", CrLf(text));
        ExpectSameAsWhole(std::string(name) + " with a byte-order mark", "\xEF\xBB\xBF" + text);
    }
}

// A recording made from the real trial: its forces and centres of pressure, 6000 samples a foot,
// each value as the writer writes it.
TEST_F(PiecesTest, ARealTrialReadsAsWhole) {
    std::ifstream in(std::string(FOOTSTATION_SHARED_DATA_DIR) + "/PDS13OR1grf.txt");
    ASSERT_TRUE(in) << "the real trial is missing";
    std::string line;
    std::getline(in, line);  // the header
    Pressure1 p;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        // The zeros cover columns a short row lacks: once the row has run out, the remaining
        // extractions leave their elements alone.
        double v[21] = {};
        for (double& x : v) row >> x;
        WeighingScaleCapture l, r;
        // Scaling is done in double and narrowed to float once; 0.5 in v[10], for example, becomes
        // a posX of 274.
        r.sum = static_cast<float>(v[2] / 10), l.sum = static_cast<float>(v[5] / 10);
        r.posX = static_cast<float>(v[10] * 548), r.posY = static_cast<float>(v[12] * 1057);
        l.posX = static_cast<float>(v[13] * 548), l.posY = static_cast<float>(v[15] * 1057);
        l.TopLeft = static_cast<float>(v[4]), r.BottomRight = static_cast<float>(v[19]);
        p.zuoList.push_back(l);
        p.youList.push_back(r);
    }
    // Stops the test if the trial was read only in part, which would otherwise pass on fewer
    // samples.
    ASSERT_EQ(p.zuoList.size(), 6000u);
    const std::string text = WriteDataFileText(p, LineEnding::Lf);
    ExpectSameAsWhole("the real trial", text);
    ExpectSameAsWhole("the real trial in CR LF", WriteDataFileText(p, LineEnding::CrLf));
}

TEST_F(PiecesTest, EveryLeniencyAndEveryErrorIsTheWholeReadersOwn) {
    // One sample with all nine members, spliced into the cases below. Its first 40 characters end
    // inside the name "TopLeft", which is where the "cut short" case breaks off.
    const std::string s = R"({"posX":1.5,"posY":-2.0,"sum":3.25,"TopLeft":4.0,"TopRight":5.0,"BottomLeft":6.0,"BottomRight":7.0,"textureX":8.0,"textureY":9.0})";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"white space between tokens", " {\n \"zuoList\" :\r\n [ " + s + " ,\t" + s + " ] ,\n\"youList\":[" + s + "]}\r\n \n"},
        {"lists in the other order", "{\"youList\":[" + s + "],\"zuoList\":[" + s + "," + s + "]}"},
        {"names in another case, a later exact one", "{\"ZUOLIST\":[" + s + "],\"zuoList\":[],\"YouList\":[" + s + "]}"},
        {"a list given twice", "{\"zuoList\":[" + s + "],\"zuoList\":[" + s + "," + s + "]}"},
        {"null lists", "{\"zuoList\":null,\"youList\" : null }"},
        {"an empty object", "{}"},
        {"other members at the top", "{\"zuoList\":[" + s + "],\"note\":{\"a\":[1,2,{\"b\":\"}]\"}]},\"youList\":[]}"},
        {"an escaped name", "{\"zuo\\u004Cist\":[" + s + "]}"},
        {"members in any order, other members, escapes", R"({"zuoList":[{"sum":1,"x":{"y":["]"]},"posX":2e3,"name":"a\"}b","posY":-0.0},{}]})"},
        {"non-finite values", R"({"zuoList":[{"sum":"NaN","posX":"Infinity","posY":"-Infinity"}]})"},
        {"a number too small for a float", R"({"zuoList":[{"sum":1e-60}]})"},
        {"cut short", "{\"zuoList\":[" + s + "," + s.substr(0, 40)},
        {"cut short after a sample", "{\"zuoList\":[" + s + ","},
        {"text after the recording", "{\"zuoList\":[]} x"},
        {"a trailing comma in a list", "{\"zuoList\":[" + s + ",]}"},
        {"a trailing comma in the object", "{\"zuoList\":[],}"},
        {"a sample that is null", "{\"zuoList\":[" + s + ",null]}"},
        {"a number that is not JSON", R"({"zuoList":[{"sum":01}]})"},
        {"a number too large for a float", R"({"zuoList":[{"sum":1e60}]})"},
        {"a string that is not a number", R"({"zuoList":[{"sum":"many"}]})"},
        {"two values in a place", R"({"zuoList":[{"sum":1} {"sum":2}]})"},
        {"brackets that do not match", R"({"zuoList":[{"sum":1]]})"},
        {"a list that is not a list", R"({"zuoList":{"sum":1}})"},
        {"not UTF-8", "{\"zuoList\":[{\"sum\":1,\"n\":\"\xFF\"}]}"},
        {"nesting too deep", "{\"zuoList\":[{\"x\":" + std::string(70, '[') + std::string(70, ']') + "}]}"},
        {"the value null", " null "},
        {"nothing", ""},
    };
    for (const auto& c : cases) ExpectSameAsWhole(c.what, c.text);

    DataFileLimits few;
    // Three samples go one past this limit and two reach it exactly, so an off-by-one in one
    // reader's count shows as a difference.
    few.maxSamplesPerList = 2;
    ExpectSameAsWhole("more samples than the limit", "{\"zuoList\":[" + s + "," + s + "," + s + "]}", few);
    ExpectSameAsWhole("samples up to the limit", "{\"zuoList\":[" + s + "," + s + "]}", few);
    // Tiny samples need many times their text: refused by the memory check, counted piece by piece.
    std::string dense = "{\"zuoList\":[{}";
    // Gives 200001 samples in about 600 KB of text: three bytes each as ",{}", against at least 36
    // bytes for nine floats in memory.
    for (int i = 0; i < 200000; ++i) dense += ",{}";
    ExpectSameAsWhole("a text dense with tiny samples", dense + "]}");
}

TEST_F(PiecesTest, ProgressRisesToTheFileSizeAndCanStopTheRead) {
    Pressure1 p;
    // Default samples will do, as only the length of the text matters: it must span more than ten
    // pieces of 4096 bytes.
    p.zuoList.resize(3000);
    p.youList.resize(3000);
    const auto path = Write(WriteDataFileText(p));
    const auto size = std::filesystem::file_size(path);
    std::vector<std::uint64_t> seen;
    DataFilePieces pieces;
    pieces.pieceBytes = 4096;
    pieces.progress = [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, size);
        seen.push_back(done);
        return true;
    };
    const auto read = ReadDataFileInPieces(path, pieces);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->youList->size(), 3000u);
    // With few calls the order check below would prove little. Equal neighbours pass is_sorted, so
    // the last value is compared with the file size separately.
    ASSERT_GT(seen.size(), 10u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), size);

    int calls = 0;
    // Returns true, true, then false. A stopped read gives an empty result, not a DataFileError.
    pieces.progress = [&](std::uint64_t, std::uint64_t) { return ++calls < 3; };
    EXPECT_FALSE(ReadDataFileInPieces(path, pieces));
    EXPECT_EQ(calls, 3);  // stopped at the third piece, not read on
}

TEST_F(PiecesTest, FilesThatCannotBeReadSayWhatTheWholeReaderSays) {
    const std::string missing = Outcome([&] { return *ReadDataFileInPieces(dir.path() / "missing.txt"); });
    EXPECT_EQ(missing, Outcome([&] { return ReadDataFile(dir.path() / "missing.txt"); }));
    // Equality alone would also hold if both readers gave the same wrong outcome, so the wording
    // is checked once.
    EXPECT_NE(missing.find("cannot read"), std::string::npos);
    // A directory exists but cannot be read as a file, which is a different case from a missing
    // path.
    EXPECT_EQ(Outcome([&] { return *ReadDataFileInPieces(dir.path()); }), Outcome([&] { return ReadDataFile(dir.path()); }));
}

}  // namespace
}  // namespace footstation
