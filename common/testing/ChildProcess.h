#pragma once
// Runs a piece of a test in a forked child process, for limits and user ids
// that must not touch the test process itself (POSIX only).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace korvel::testing {

// The exit code of `body` run in a child; -1 when the child did not end
// normally.
inline int RunInChildProcess(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(body());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Limits the size of every file the calling process writes, so that a write
// fails as on a full disk (with "file too large" instead of a signal).
inline void LimitFileSize(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Limits the stack of the calling thread's process as `ulimit -s` does; the
// main thread's stack grows only up to the new limit.
inline void LimitStack(rlim_t bytes) {
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_STACK, &limit);
}

}  // namespace korvel::testing
