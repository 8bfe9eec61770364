// The one vocabulary of file-system failures: each system error gives one reason, and the data
// file, the MP4 writer and the JPEG sequence writer name that reason with the same text.

#include "platform/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/image_sequence_writer.h"
#include "platform/media_recorder.h"

namespace footstation {
namespace {

// Each row goes from one errno value to its reason by both entry points, then from the reason to
// its text and to the names the two writers give it.
TEST(FileError, EverySystemErrorHasOneReasonAndEveryWriterTheSameText) {
    struct Case {
        int error;
        FileError reason;
        const char* text;
    };
    const Case cases[] = {
        {EROFS, FileError::NotWritable, "not writable"},   {EACCES, FileError::NotWritable, "not writable"},
        {EPERM, FileError::NotWritable, "not writable"},   {ENOSPC, FileError::DiskFull, "disk full"},
#ifdef EDQUOT
        {EDQUOT, FileError::DiskFull, "disk full"},
#endif
        {EIO, FileError::Failed, "write failed"},          {ENOENT, FileError::FolderMissing, "folder missing"},
        {EEXIST, FileError::Exists, "exists already"},
    };
    for (const Case& c : cases) {
        // Puts the errno value into the message of a failed check, which would otherwise not tell
        // which row it came from.
        SCOPED_TRACE(c.error);
        const FileError reason = FileErrorOfErrno(c.error);
        EXPECT_EQ(reason, c.reason);
        // The standard gives the std::errc enumerators the values of the errno macros, so the cast
        // turns the same number into an error code of the generic category.
        EXPECT_EQ(FileErrorOf(std::make_error_code(static_cast<std::errc>(c.error))), c.reason);
        EXPECT_STREQ(FileErrorText(reason), c.text);
        // The writers that have a kind for the reason call it the same; the others call it a failed write.
        const std::string video = VideoErrorKindName(VideoErrorKindOf(reason));
        const std::string images(MediaErrorName(MediaErrorOf(reason)));
        const bool imagesHaveIt = reason == FileError::NotWritable || reason == FileError::DiskFull || reason == FileError::Failed;
        // Video has every kind that images have, and a missing folder besides. So ENOENT reads
        // "folder missing" for video but "write failed" for images, while EEXIST reads "write
        // failed" for both.
        const bool videoHasIt = imagesHaveIt || reason == FileError::FolderMissing;
        EXPECT_EQ(video, videoHasIt ? c.text : "write failed");
        EXPECT_EQ(images, imagesHaveIt ? c.text : "write failed");
    }
    // Zero means that nothing failed. A default-constructed std::error_code holds the value 0 too,
    // so both functions must give None.
    EXPECT_EQ(FileErrorOfErrno(0), FileError::None);
    EXPECT_EQ(FileErrorOf(std::error_code()), FileError::None);
}

TEST(FileError, EveryReasonReadsInTheStationsWordsWithThePath) {
    struct Case {
        FileError reason;
        const char* detail;
        const char* text;
    };
    const Case cases[] = {
        {FileError::Exists, "", "/d/a.txt was not saved: a file of that name is there already (it was left as it is)"},
        {FileError::FolderMissing, "the folder /d does not exist", "/d/a.txt was not saved: its folder is missing (the folder /d does not exist)"},
        {FileError::NotWritable, "Read-only file system",
         "/d/a.txt was not saved: it cannot be written there (a read-only medium, or no permission) (Read-only file system)"},
        {FileError::DiskFull, "No space left on device", "/d/a.txt was not saved: the disk is full (No space left on device)"},
        {FileError::Failed, "Input/output error", "/d/a.txt was not saved: the system could not write it (Input/output error)"},
    };
    // The detail follows the reason in brackets of its own, so the NotWritable row ends with two
    // bracketed parts: the fixed explanation, then the system's words.
    for (const Case& c : cases) EXPECT_EQ(FailedWriteText(c.reason, "/d/a.txt", c.detail), c.text);
}

}  // namespace
}  // namespace footstation
