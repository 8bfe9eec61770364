#include "platform/image_sequence_writer.h"

namespace fs {

std::string_view MediaErrorName(MediaError error) {
    switch (error) {
        case MediaError::None: return "none";
        case MediaError::NoDataRoot: return "no data root";
        case MediaError::FolderExists: return "folder exists";
        case MediaError::NotWritable: return "not writable";
        case MediaError::DiskFull: return "disk full";
        case MediaError::FolderNotCreated: return "folder not created";
        case MediaError::EncodeFailed: return "encode failed";
        case MediaError::WriteFailed: return "write failed";
        case MediaError::AlreadyFinished: return "already finished";
        case MediaError::NothingToFinish: return "nothing to finish";
    }
    return "unknown";
}

}  // namespace fs
