// The lock of a simulated keyboard's state on POSIX systems: a write lock on
// the first byte of the lock file that belongs to the open file (an "open
// file description" lock), so two sessions in one process exclude each other
// too, and the system drops it when the process ends. Wine mirrors
// LockFileEx as such a lock on the same byte, so korvelctl here and our
// QEMPMan.dll under Wine exclude each other as well. Without these locks,
// flock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "StateFileLock.h"

namespace korvel::sim::detail {

std::intptr_t OpenLockFile(const std::filesystem::path& lockFile, std::string& reason) {
    // Not inherited: a program this one starts must not keep the lock after it.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd == -1) reason = std::strerror(errno);
    return fd;
}

LockAttempt TryLockFile(std::intptr_t handle, std::string& reason) {
    const int fd = static_cast<int>(handle);
    while (true) {
#ifdef F_OFD_SETLK
        struct flock firstByte {};
        firstByte.l_type = F_WRLCK;
        firstByte.l_whence = SEEK_SET;
        firstByte.l_start = 0;
        firstByte.l_len = 1;
        const bool locked = ::fcntl(fd, F_OFD_SETLK, &firstByte) == 0;
        const bool busy = errno == EAGAIN || errno == EACCES;
#else
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool busy = errno == EWOULDBLOCK;
#endif
        if (locked) return LockAttempt::Locked;
        if (errno == EINTR) continue;
        if (busy) return LockAttempt::Busy;
        reason = std::strerror(errno);
        return LockAttempt::Failed;
    }
}

void CloseLockFile(std::intptr_t handle) { ::close(static_cast<int>(handle)); }

}  // namespace korvel::sim::detail
