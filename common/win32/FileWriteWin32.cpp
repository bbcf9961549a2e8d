// The temporary file of WriteFileAtomically on Windows: written and flushed,
// then ReplaceFileW puts it in the target's place, keeping the target's
// attributes and security; a new target is moved into place.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "FileIO.h"
#include "FileWriteError.h"
#include "FileWriteParts.h"

namespace korvel {

namespace {

// Upper limit for one WriteFile call in WriteAll, 65536 bytes.
constexpr DWORD WRITE_CHUNK = 1 << 16;
constexpr wchar_t LONG_PATH_PREFIX[] = L"\\\\?\\";
// Mask for the attributes CommitTemporary puts back. Read-only is not in it because
// CheckExistingTarget refuses such a target beforehand; bits such as compressed or reparse point
// cannot be set through SetFileAttributesW.
constexpr DWORD KEPT_ATTRIBUTES =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Codes without a case keep their number in the system category. ERROR_FILE_NOT_FOUND is one of
// them, since its meaning depends on what was looked up; CheckFolder translates it itself.
std::error_code ErrorOf(DWORD code) {
    switch (code) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return FileWriteError::MissingFolder;
    case ERROR_DIRECTORY: return FileWriteError::NotAFolder;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileWriteError::NoPermission;
    case ERROR_FILE_READ_ONLY:
    case ERROR_WRITE_PROTECT: return FileWriteError::ReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileWriteError::DiskFull;
    case ERROR_CANT_RESOLVE_FILENAME: return FileWriteError::TooManyLinks;
    default: return {static_cast<int>(code), std::system_category()};
    }
}

// Call this directly after the failed function: another API call in between may overwrite the
// thread's last error.
std::error_code LastError() { return ErrorOf(GetLastError()); }

// Sole owner of a file handle. The empty state is INVALID_HANDLE_VALUE, not null, because that is
// what CreateFileW returns on failure; the result of an open can be stored unchecked and tested
// with valid().
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    void Reset(HANDLE handle) {
        if (valid()) CloseHandle(handle_);
        handle_ = handle;
    }
    // Closes now; false when the system reports a failure.
    bool Close() {
        // The member is emptied first, so the destructor cannot close the same handle a second
        // time, even when CloseHandle fails. Requires a valid handle.
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

// The file a symbolic link or junction leads to; the path itself when it
// does not exist yet.
bool ResolveTarget(const std::filesystem::path& path, std::filesystem::path& target, std::error_code& error) {
    FileHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        const DWORD code = GetLastError();
        // Nothing there yet: the folder's check says whether one can be.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            error = ErrorOf(code);
            return false;
        }
        target = path;
        return true;
    }
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length);
        length = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()), 0);
    }
    if (length == 0 || length >= final.size()) {
        error = LastError();
        return false;
    }
    final.resize(length);
    target = final;
    return true;
}

// An existing target must be a file without the read-only attribute;
// `attributes` are its attributes, INVALID_FILE_ATTRIBUTES when there is none.
bool CheckExistingTarget(const std::filesystem::path& target, DWORD& attributes, std::error_code& error) {
    attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;  // the folder's check follows
        error = ErrorOf(code);
        return false;
    }
    // The folder test comes first because a folder can carry the read-only attribute as well.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = FileWriteError::TargetIsFolder;
    } else if (attributes & FILE_ATTRIBUTE_READONLY) {
        error = FileWriteError::ReadOnly;
    }
    // Relies on `error` being clear on entry, as nothing here resets it; a leftover error would
    // reject a good target.
    return !error;
}

bool CheckFolder(const std::filesystem::path& target, std::error_code& error) {
    // A bare name such as "a.bin" has no parent path, so the current folder is checked instead.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : L".";
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        // When the last part of the folder's path is missing, Windows reports
        // ERROR_FILE_NOT_FOUND; when an earlier part is, ERROR_PATH_NOT_FOUND, which ErrorOf maps.
        // Both end as MissingFolder.
        error = code == ERROR_FILE_NOT_FOUND ? FileWriteError::MissingFolder : ErrorOf(code);
        return false;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = FileWriteError::NotAFolder;
        return false;
    }
    return true;
}

// Advances by what WriteFile reports as done, not by what was asked. Empty input writes nothing
// and succeeds.
bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes, std::error_code& error) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        if ((error = detail::InjectedErrorAfter(written))) return false;
        // The minimum is taken in size_t before the cast, so a large remainder is not cut to 32
        // bits. 150000 bytes go out as 65536, 65536 and 18928.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(WRITE_CHUNK, bytes.size() - written));
        DWORD done = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &done, nullptr)) {
            error = LastError();
            return false;
        }
        written += done;
    }
    return true;
}

// GetFinalPathNameByHandleW gives "\\?\C:\..."; the rest of the program
// and the temporary name work on the plain form.
std::filesystem::path WithoutLongPathPrefix(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    // Index 4 is the drive letter and 5 the colon, so "\\?\C:\a" becomes "C:\a". A network path,
    // "\\?\UNC\...", has no colon there and stays as it is.
    if (text.starts_with(LONG_PATH_PREFIX) && text.size() > 6 && text[5] == L':') return text.substr(4);
    return path;
}

}  // namespace

namespace detail {

// CreateTemporaryFor fills this by position, so the order of the fields matters.
struct Temporary {
    std::filesystem::path target;  // links followed
    DWORD attributes;              // the target's, INVALID_FILE_ATTRIBUTES when there is none
    std::filesystem::path path;
    FileHandle file{INVALID_HANDLE_VALUE};
    bool removeAtEnd = false;  // created, and not yet in the target's place
};

// The file is opened without sharing, so it must be closed before DeleteFileW can remove it.
void TemporaryDeleter::operator()(Temporary* temporary) const {
    if (temporary->file.valid()) temporary->file.Close();
    if (temporary->removeAtEnd) DeleteFileW(temporary->path.c_str());
    delete temporary;
}

TemporaryFile CreateTemporaryFor(const std::filesystem::path& path, std::error_code& error) {
    std::filesystem::path target;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (!ResolveTarget(path, target, error)) return nullptr;
    target = WithoutLongPathPrefix(target);
    if (!CheckExistingTarget(target, attributes, error) || !CheckFolder(target, error)) return nullptr;
    RemoveStaleTemporaries(target);
    TemporaryFile temporary(new Temporary{target, attributes, {}, FileHandle(INVALID_HANDLE_VALUE), false});
    for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS && !temporary->file.valid(); ++attempt) {
        temporary->path = TemporaryNameBeside(target);
        temporary->file.Reset(CreateFileW(temporary->path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!temporary->file.valid() && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!temporary->file.valid()) {
        error = LastError();
        return nullptr;
    }
    temporary->removeAtEnd = true;
    return temporary;
}

const std::filesystem::path& TargetOf(const Temporary& temporary) { return temporary.target; }

bool WriteTemporary(Temporary& temporary, std::span<const std::uint8_t> bytes, std::error_code& error) {
    if (!WriteAll(temporary.file.get(), bytes, error)) return false;
    if (!FlushFileBuffers(temporary.file.get()) || !temporary.file.Close()) {
        error = LastError();
        return false;
    }
    return true;
}

bool ReplaceWithTemporary(Temporary& temporary, std::error_code& error) {
    // Asked now, not when the temporary was made: the target may have been
    // moved aside since (a labels file kept as .old), and ReplaceFileW
    // needs one that is there.
    const bool exists = GetFileAttributesW(temporary.target.c_str()) != INVALID_FILE_ATTRIBUTES;
    const BOOL replaced = exists
                              ? ReplaceFileW(temporary.target.c_str(), temporary.path.c_str(), nullptr,
                                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                              : MoveFileExW(temporary.path.c_str(), temporary.target.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        error = LastError();
        return false;
    }
    temporary.removeAtEnd = false;
    // ReplaceFileW keeps the attributes on Windows; Wine's does not, so a
    // changed set is put back. The content is in place either way.
    if (exists && temporary.attributes != INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesW(temporary.target.c_str()) != temporary.attributes) {
        SetFileAttributesW(temporary.target.c_str(), temporary.attributes & KEPT_ATTRIBUTES);
    }
    return true;
}

}  // namespace detail

}  // namespace korvel
