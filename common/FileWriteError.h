#pragma once
// Why a file could not be written, in the words a user needs: the system's
// own texts name the wrong cause for several of them ("Permission denied"
// for a missing folder, "Input/output error" for a full disk).
#include <system_error>
#include <type_traits>

namespace korvel {

enum class FileWriteError {
    MissingFolder = 1,  // the folder of the file does not exist
    NotAFolder,         // a part of the path that should be a folder is a file
    TargetIsFolder,     // a folder stands where the file should be
    NotAFile,           // the target is a device, pipe or the like
    ReadOnly,           // the target is read-only
    NoPermission,       // the user may not write the file or create one in its folder
    DiskFull,           // no space left on the disk
    TooManyLinks,       // symbolic links that point in a circle
    NoName,             // the path is empty
};

const std::error_category& FileWriteCategory();

inline std::error_code make_error_code(FileWriteError error) { return {static_cast<int>(error), FileWriteCategory()}; }

}  // namespace korvel

template <>
struct std::is_error_code_enum<korvel::FileWriteError> : std::true_type {};
