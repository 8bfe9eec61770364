#include "platform/image_sequence_writer.h"

namespace footstation {

std::string_view MediaErrorName(MediaError error) {
    switch (error) {
        case MediaError::None: return "none";
        case MediaError::NoDataRoot: return "no data root";
        case MediaError::FolderExists: return "folder exists";
        case MediaError::NotWritable: return FileErrorText(FileError::NotWritable);
        case MediaError::DiskFull: return FileErrorText(FileError::DiskFull);
        case MediaError::FolderNotCreated: return "folder not created";
        case MediaError::EncodeFailed: return "encode failed";
        case MediaError::WriteFailed: return FileErrorText(FileError::Failed);
        case MediaError::AlreadyFinished: return "already finished";
        case MediaError::NothingToFinish: return "nothing to finish";
    }
    return "unknown";
}

MediaError MediaErrorOf(FileError reason) {
    switch (reason) {
        case FileError::None: return MediaError::None;
        case FileError::NotWritable: return MediaError::NotWritable;
        case FileError::DiskFull: return MediaError::DiskFull;
        // Exists, FolderMissing and Failed all end here: for an image file they count as a plain
        // write failure, while the folder kinds of MediaError are left to the making of the
        // folder.
        default: return MediaError::WriteFailed;
    }
}

}  // namespace footstation
