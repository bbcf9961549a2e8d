// The temporary file of WriteFileAtomically on POSIX systems: created with
// the target's permission bits, written, fsynced, then renamed over the target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "FileIO.h"
#include "FileWriteError.h"
#include "FileWriteParts.h"

namespace korvel {

namespace {

constexpr std::size_t WRITE_CHUNK = 1 << 16;
constexpr mode_t PERMISSION_BITS = 07777;
constexpr mode_t ANY_WRITE_BIT = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t NEW_FILE_MODE = 0666;  // narrowed by the umask, as for any new file

std::error_code ErrorOf(int code) {
    switch (code) {
    case ENOENT: return FileWriteError::MissingFolder;
    case ENOTDIR: return FileWriteError::NotAFolder;
    case EISDIR: return FileWriteError::TargetIsFolder;
    case EACCES:
    case EPERM: return FileWriteError::NoPermission;
    case EROFS: return FileWriteError::ReadOnly;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return FileWriteError::DiskFull;
    case ELOOP: return FileWriteError::TooManyLinks;
    default: return {code, std::generic_category()};
    }
}

std::error_code LastError() { return ErrorOf(errno); }

struct Target {
    std::filesystem::path path;  // the file that is replaced, links followed
    bool exists = false;
    struct stat status {};
};

// Follows symbolic links to the file they point to, which need not exist yet.
bool ResolveTarget(const std::filesystem::path& path, Target& target, std::error_code& error) {
    std::filesystem::path current = path;
    for (int hop = 0; hop <= detail::MAX_LINK_HOPS; ++hop) {
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                error = LastError();
                return false;
            }
            // A link that names nothing may still lead somewhere: those of
            // /proc/self/fd (such as /dev/stdout) name a pipe as "pipe:[...]".
            if (hop > 0 && stat(path.c_str(), &status) == 0) {
                target = {path, true, status};
                return true;
            }
            target.path = current;
            return true;
        }
        if (!S_ISLNK(status.st_mode)) {
            target = {current, true, status};
            return true;
        }
        std::error_code linkError;
        const std::filesystem::path link = std::filesystem::read_symlink(current, linkError);
        if (linkError) {
            error = linkError;
            return false;
        }
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    error = FileWriteError::TooManyLinks;
    return false;
}

// A target that exists must be a regular file the user could write in
// place. A file without any write bit counts as read-only even for a user
// whom the system would let write it.
bool CheckExistingTarget(const Target& target, std::error_code& error) {
    if (!target.exists) return true;
    if (S_ISDIR(target.status.st_mode)) {
        error = FileWriteError::TargetIsFolder;
    } else if (!S_ISREG(target.status.st_mode)) {
        error = FileWriteError::NotAFile;
    } else if ((target.status.st_mode & ANY_WRITE_BIT) == 0) {
        error = FileWriteError::ReadOnly;
    } else if (access(target.path.c_str(), W_OK) != 0) {
        error = LastError();
    }
    return !error;
}

bool CheckFolder(const std::filesystem::path& target, std::error_code& error) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) {
        error = LastError();
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        error = FileWriteError::NotAFolder;
        return false;
    }
    return true;
}

bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes, std::error_code& error) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        if ((error = detail::InjectedErrorAfter(written))) return false;
        const std::size_t chunk = std::min(WRITE_CHUNK, bytes.size() - written);
        const ssize_t result = write(descriptor, bytes.data() + written, chunk);
        if (result < 0) {
            if (errno == EINTR) continue;
            error = LastError();
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

// The owner is kept where the system allows it (a user may only give a file
// to a group of theirs); the permission bits always are.
void KeepOwner(int descriptor, const struct stat& status) {
    if (fchown(descriptor, status.st_uid, status.st_gid) == 0) return;
    if (fchown(descriptor, static_cast<uid_t>(-1), status.st_gid) != 0) {
        // The user's own group is as good.
    }
}

}  // namespace

namespace detail {

struct Temporary {
    std::filesystem::path target;  // links followed
    std::filesystem::path path;
    int descriptor = -1;
    bool removeAtEnd = false;  // created, and not yet in the target's place
};

void TemporaryDeleter::operator()(Temporary* temporary) const {
    if (temporary->descriptor >= 0) close(temporary->descriptor);
    if (temporary->removeAtEnd) unlink(temporary->path.c_str());
    delete temporary;
}

TemporaryFile CreateTemporaryFor(const std::filesystem::path& path, std::error_code& error) {
    Target target;
    if (!ResolveTarget(path, target, error) || !CheckExistingTarget(target, error) ||
        !CheckFolder(target.path, error)) {
        return nullptr;
    }
    RemoveStaleTemporaries(target.path);
    TemporaryFile temporary(new Temporary{target.path, {}, -1, false});
    for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS && temporary->descriptor < 0; ++attempt) {
        temporary->path = TemporaryNameBeside(target.path);
        temporary->descriptor = open(temporary->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NEW_FILE_MODE);
        if (temporary->descriptor < 0 && errno != EEXIST) break;
    }
    if (temporary->descriptor < 0) {
        error = LastError();
        return nullptr;
    }
    temporary->removeAtEnd = true;
    if (target.exists) {
        KeepOwner(temporary->descriptor, target.status);
        if (fchmod(temporary->descriptor, target.status.st_mode & PERMISSION_BITS) != 0) {
            error = LastError();
            return nullptr;
        }
    }
    return temporary;
}

const std::filesystem::path& TargetOf(const Temporary& temporary) { return temporary.target; }

bool WriteTemporary(Temporary& temporary, std::span<const std::uint8_t> bytes, std::error_code& error) {
    if (!WriteAll(temporary.descriptor, bytes, error)) return false;
    if (fsync(temporary.descriptor) != 0) {
        error = LastError();
        return false;
    }
    if (close(std::exchange(temporary.descriptor, -1)) != 0) {
        error = LastError();
        return false;
    }
    return true;
}

bool ReplaceWithTemporary(Temporary& temporary, std::error_code& error) {
    if (rename(temporary.path.c_str(), temporary.target.c_str()) != 0) {
        error = LastError();
        return false;
    }
    temporary.removeAtEnd = false;
    return true;
}

}  // namespace detail

}  // namespace korvel
