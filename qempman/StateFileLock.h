#pragma once
// One program at a time on a simulated keyboard: a session takes an exclusive
// lock on a file beside the state file (the state file itself is replaced by
// every save, so a lock on it would not outlive the first one). The system
// drops the lock with the process, however it ends, so a killed program never
// leaves the keyboard locked; the lock file stays, empty, and is used again.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Clock.h"

namespace korvel::sim {

enum class StateLockStatus {
    Locked,
    InUse,   // another program held it for the whole wait
    Failed,  // the lock file could not be opened or locked
};

class StateFileLock {
public:
    StateFileLock() = default;
    ~StateFileLock() { Release(); }
    StateFileLock(const StateFileLock&) = delete;
    StateFileLock& operator=(const StateFileLock&) = delete;

    // Locks the state file for this object, trying again until `wait` has
    // passed on `clock`; `message` says why it did not.
    StateLockStatus Acquire(const std::filesystem::path& stateFile, std::chrono::milliseconds wait, Clock& clock,
                            std::string& message);
    void Release();
    // Held for this state file (or another path to it).
    bool Holds(const std::filesystem::path& stateFile) const;

private:
    std::filesystem::path lockFile_;  // empty while nothing is held
    std::intptr_t handle_ = -1;       // the platform's open lock file
};

// The file a path stands for: absolute, its symbolic links followed (also to
// a file not made yet, which a save will create there), without "." and "..".
std::filesystem::path ResolvedFilePath(const std::filesystem::path& path);

// The lock file of a state file: beside the file that its symbolic links
// lead to, so that every path to one state file takes one lock.
std::filesystem::path StateLockFile(const std::filesystem::path& stateFile);

namespace detail {

enum class LockAttempt { Locked, Busy, Failed };

// The platform's half: opens (creating) the lock file; -1 with the reason.
std::intptr_t OpenLockFile(const std::filesystem::path& lockFile, std::string& reason);
// One attempt at the exclusive lock, without waiting.
LockAttempt TryLockFile(std::intptr_t handle, std::string& reason);
// Closing the file drops its lock.
void CloseLockFile(std::intptr_t handle);

}  // namespace detail

}  // namespace korvel::sim
