/*
 * Gives FileWriteError values their message texts through one std::error_category. make_error_code
 * pairs a value with that category, which lets callers assign a FileWriteError to a
 * std::error_code or compare the two.
 */
#include "FileWriteError.h"

#include <string>

namespace korvel {

namespace {

class FileWriteCategoryImpl final : public std::error_category {
public:
    const char* name() const noexcept override { return "file write"; }

    std::string message(int code) const override {
        switch (static_cast<FileWriteError>(code)) {
        case FileWriteError::MissingFolder: return "the folder does not exist";
        case FileWriteError::NotAFolder: return "a part of the path is a file, not a folder";
        case FileWriteError::TargetIsFolder: return "it is a folder, not a file";
        case FileWriteError::NotAFile: return "it is not a regular file";
        case FileWriteError::ReadOnly: return "the file is read-only";
        case FileWriteError::NoPermission: return "permission denied";
        case FileWriteError::DiskFull: return "the disk is full";
        case FileWriteError::TooManyLinks: return "too many levels of symbolic links";
        case FileWriteError::NoName: return "no file name was given";
        }
        // Reached for numbers outside the enum, such as 0, because an error_code can carry any
        // int.
        return "unknown file write error";
    }
};

}  // namespace

const std::error_category& FileWriteCategory() {
    // Categories compare by address, so there must be just this one object.
    static const FileWriteCategoryImpl category;
    return category;
}

}  // namespace korvel
