#pragma once
// The media recorder's JPEG-sequence writer as the station sees it: made for one recording, fed
// camera images on the frame loop (never blocking it), finished asynchronously. The TurboJPEG
// implementation is in media/jpeg_sequence_writer.h; the station core only knows this interface,
// so that it builds where the media libraries are absent.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/routine.h"
#include "platform/file_error.h"
#include "platform/scene_camera.h"

namespace footstation {

class FrameLoop;

// Why a writer failed. A full disk is its own kind: the operator can do something about it.
enum class MediaError {
    None,
    NoDataRoot,        // the platform has no folder for recordings
    FolderExists,      // a recording of that name exists already (two in one millisecond)
    NotWritable,       // no permission, a read-only medium
    DiskFull,          // no space left (or over a quota)
    FolderNotCreated,  // any other failure to make the recording's folder
    EncodeFailed,      // the encoder refused an image
    WriteFailed,       // any other failure to write an image file
    AlreadyFinished,   // Finish() was asked for a second time
    NothingToFinish,   // a stop without a recording
};

// The file-system kinds read as every writer's reasons do (platform/file_error.h).
std::string_view MediaErrorName(MediaError error);
// The kind of a failure to write an image file (a folder that cannot be made has kinds of its own:
// FolderExists, FolderNotCreated).
MediaError MediaErrorOf(FileError reason);

// What a finished writer hands back.
struct WriterOutcome {
    std::string path;               // the recording's folder (UTF-8, "/" separators)
    MediaError error = MediaError::None;
    std::string message;            // the failure with the path it concerns; empty when ok
    std::int64_t imagesWritten = 0;
    std::int64_t imagesDropped = 0;  // images the queue had no room for
    bool ok() const { return error == MediaError::None; }
};

class ImageSequenceWriter {
public:
    virtual ~ImageSequenceWriter() = default;
    // The recording's folder, set at creation (UTF-8, "/" separators).
    virtual const std::string& Path() const = 0;
    // Hands one image (taken at `timestampNs` of the recording's clock) to the writer; never
    // waits. False when it was not taken: the writer failed or finished, or its queue is full.
    virtual bool AddImage(CameraImage image, std::int64_t timestampNs) = 0;
    // Writes what is queued and closes the recording; completes on the frame loop. Further images
    // are refused; a second call completes with MediaError::AlreadyFinished.
    virtual AsyncResult<WriterOutcome> Finish() = 0;
    // Images on the disk so far, and whether a write has failed (after which nothing more is
    // written); for a writer that cannot tell, 0 and false.
    virtual std::int64_t ImagesWritten() const { return 0; }
    virtual bool Failed() const { return false; }
};

// The media recorder's factory of writers (the host's scene link).
class MediaRecorder {
public:
    virtual ~MediaRecorder() = default;
    // A writer of `width` × `height` images into the recording folder `path` (UTF-8, the video
    // folder + "/" + the base name; the bare name where there is no data root). Creating it makes
    // that folder, and the video folder when it is missing; a failure there is reported by Finish().
    virtual std::shared_ptr<ImageSequenceWriter> CreateJpegSequenceWriter(FrameLoop& loop, std::string path, int width,
                                                                          int height) = 0;
};

}  // namespace footstation
