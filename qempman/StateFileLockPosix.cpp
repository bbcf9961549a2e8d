// The lock of a simulated keyboard's state on POSIX systems: flock, which
// belongs to the open file (so two sessions in one process exclude each
// other too) and is dropped when the process ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "StateFileLock.h"

namespace korvel::sim::detail {

std::intptr_t OpenLockFile(const std::filesystem::path& lockFile, std::string& reason) {
    // Not inherited: a program this one starts must not keep the lock after it.
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A lock file another user made (or a read-only one) still locks.
    if (fd == -1 && (errno == EACCES || errno == EROFS)) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd == -1) reason = std::strerror(errno);
    return fd;
}

LockAttempt TryLockFile(std::intptr_t handle, std::string& reason) {
    while (::flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return LockAttempt::Busy;
        reason = std::strerror(errno);
        return LockAttempt::Failed;
    }
    return LockAttempt::Locked;
}

void CloseLockFile(std::intptr_t handle) { ::close(static_cast<int>(handle)); }

}  // namespace korvel::sim::detail
