// The reader's limits: no text may crash it, block it or exhaust the memory.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/file_fetch.h"
#include "storage/data_file.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace footstation {
namespace {

// Checks that the two file readers turn down input that is too deep, too long, too dense or no
// regular file, with a message that says why. Small builders make texts of an exact depth or
// sample count, and a table runs each through ErrorOf, which turns the parser's exception into a
// string to compare. Files on disk go through both ReadDataFile, which throws, and ReadWholeFile,
// which returns its error. Paths that could block are read on a second thread, so that a stuck
// read becomes a failed check.
std::string Repeat(std::string_view s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// An ignored member nested `levels` deep below the root object ({"x":[[…]]}: the root is level 1).
std::string Nested(std::size_t levels) {
    // `levels` must be at least 1, as the subtraction is unsigned and would wrap at 0. Nested(64)
    // writes 63 brackets, which with the root object makes 64 levels.
    return "{\"x\":" + Repeat("[", levels - 1) + Repeat("]", levels - 1) + "}";
}

// A list of `n` samples, each nothing but {}.
std::string EmptySamples(std::size_t n) {
    // Three bytes per sample at most, so the text stays small beside the samples it asks for: ten
    // million of them take 30,000,013 bytes.
    std::string s = "{\"zuoList\":[";
    for (std::size_t i = 0; i < n; ++i) s += i ? ",{}" : "{}";
    return s + "]}";
}

// Empty when the text reads, else the error message.
std::string ErrorOf(const std::string& text, const DataFileLimits& limits = {}) {
    // Only DataFileError counts as a refusal. Another exception leaves this function and fails the
    // test.
    try {
        ReadDataFileText(text, limits);
        return {};
    } catch (const DataFileError& e) {
        return e.what();
    }
}

TEST(DataFileLimits, AtEachLimitTheTextReadsAndOnePastItIsRefusedWithAClearError) {
    DataFileLimits small;
    small.maxSamplesPerList = 3;
    small.maxBytes = 200;
    DataFileLimits dense;  // no slack: the estimate alone decides
    dense.memorySlackBytes = 0;
    // Root object 1, list 2, sample 3, then six nested arrays: 9. The same text is run with limits
    // of 9 and 8, to show that depth inside a sample counts from the root.
    const std::string inSample = "{\"zuoList\":[{\"x\":[[[[[[]]]]]]}]}";  // the sample is level 3: 9 levels in all
    DataFileLimits nine;
    nine.maxDepth = 9;
    DataFileLimits eight;
    eight.maxDepth = 8;
    Pressure1 zeros;
    zeros.zuoList.assign(50, {});
    zeros.youList.assign(50, {});
    struct Case {
        const char* name;
        std::string text;
        DataFileLimits limits;
        // A part of the expected message, not all of it.
        const char* error;  // null: reads
    };
    const Case cases[] = {
        {"64 levels", Nested(64), {}, nullptr},
        {"65 levels", Nested(65), {}, "the text nests deeper than 64 levels"},
        {"100 000 levels", Nested(100'000), {}, "the text nests deeper than 64 levels"},
        {"9 levels inside a sample", inSample, nine, nullptr},
        {"9 levels inside a sample, 8 allowed", inSample, eight, "nests deeper than 8 levels at zuoList[0].x"},
        {"3 samples", EmptySamples(3), small, nullptr},
        {"4 samples", EmptySamples(4), small, "the list holds more than 3 samples at zuoList"},
        {"200 bytes", "{" + std::string(198, ' ') + "}", small, nullptr},
        {"201 bytes", "{" + std::string(199, ' ') + "}", small, "the file is 201 bytes long, more than the 200 bytes"},
        {"a written recording fits the memory estimate", WriteDataFileText(zeros), dense, nullptr},
        {"empty samples do not", EmptySamples(100), dense, "holds too many values for a recording of its size"},
        {"10 million empty samples", EmptySamples(10'000'000), {}, "holds too many values"},
        {"a gigabyte's worth of white space in small", std::string(1 << 20, ' '), {}, "the file holds no data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = ErrorOf(c.text, c.limits);
        if (!c.error) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(DataFileLimits, AFileBeyondTheSizeLimitIsRefusedBeforeItIsRead) {
    test::TempDir dir;
    const auto path = dir.path() / "big.txt";
    {
        std::FILE* f = std::fopen(path.string().c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("{}", f);
        std::fclose(f);
    }
    // The length is now one byte over the limit set below, and the message has to name that
    // length.
    std::filesystem::resize_file(path, 3000);  // a sparse tail of zero bytes
    DataFileLimits limits;
    limits.maxBytes = 2999;
    try {
        ReadDataFile(path, limits);
        ADD_FAILURE() << "read a file beyond the limit";
    } catch (const DataFileError& e) {
        EXPECT_NE(std::string(e.what()).find("3000 bytes long"), std::string::npos) << e.what();
    }
    const FetchedText fetched = ReadWholeFile(path, 2999);
    EXPECT_NE(fetched.error.find("3000 bytes long"), std::string::npos) << fetched.error;
    EXPECT_TRUE(fetched.text.empty());
}

// Reads `path` on a thread with both readers; a read that blocks fails the test (and is released
// by opening the pipe's other end).
void ExpectRefusedAtOnce(const std::filesystem::path& path, const std::string& reason) {
    // Set last in the thread, so once it reads true both error strings are complete.
    std::atomic<bool> done{false};
    std::string dataFileError, fetchError;
    std::thread reader([&] {
        try {
            ReadDataFile(path);
        } catch (const DataFileError& e) {
            dataFileError = e.what();
        }
        fetchError = ReadWholeFile(path).error;
        done = true;
    });
    const bool prompt = test::WaitFor([&] { return done.load(); }, std::chrono::milliseconds(2000));
#ifndef _WIN32
    if (!prompt) {
        // Opening the write end lets a reader waiting in open() go on, and closing it gives that
        // reader end of file. O_NONBLOCK makes this open fail at once, rather than hang the test,
        // when nobody is reading.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        test::WaitFor([&] { return done.load(); });
    }
#endif
    // The thread writes to locals of this function, so it must end before they are compared or
    // destroyed.
    reader.join();
    EXPECT_TRUE(prompt) << "the read blocked";
    // A reader that accepted the path leaves its string empty, which fails here too.
    EXPECT_NE(dataFileError.find(reason), std::string::npos) << dataFileError;
    EXPECT_NE(fetchError.find(reason), std::string::npos) << fetchError;
}

TEST(RegularFilesOnly, AFolderIsRefused) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "recording.mp4.txt");
    ExpectRefusedAtOnce(dir.path() / "recording.mp4.txt", "it is a folder");
}

#ifndef _WIN32
// The pipe has no writer, so a plain open for reading would wait for one; /dev/zero never reaches
// an end, so reading it whole would not finish.
TEST(RegularFilesOnly, ANamedPipeAndADeviceAreRefusedWithoutBlocking) {
    test::TempDir dir;
    const auto fifo = dir.path() / "recording.mp4.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ExpectRefusedAtOnce(fifo, "it is a named pipe");
    ExpectRefusedAtOnce("/dev/zero", "it is a device");
}
#endif

}  // namespace
}  // namespace footstation
