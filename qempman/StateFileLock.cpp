#include "StateFileLock.h"

#include <system_error>

namespace korvel::sim {

namespace {

constexpr std::chrono::milliseconds RETRY_PERIOD{50};
// Symbolic links followed at most, as the systems do.
constexpr int MAX_LINK_HOPS = 40;

// A path for a message, as the system spells it (EscapedText makes it safe to show).
std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::filesystem::path ResolvedFilePath(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target = fs::absolute(path, error);
    if (error) target = path;
    // The links are followed by hand: a state file not saved yet has no
    // target to find, and the lock must still be the one its saves will use.
    for (int hop = 0; hop < MAX_LINK_HOPS && fs::is_symlink(target, error); ++hop) {
        const fs::path link = fs::read_symlink(target, error);
        if (error) break;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    fs::path canonical = fs::weakly_canonical(target, error);
    return error ? target.lexically_normal() : canonical;
}

std::filesystem::path StateLockFile(const std::filesystem::path& stateFile) {
    std::filesystem::path lockFile = ResolvedFilePath(stateFile);
    lockFile += ".lock";
    return lockFile;
}

StateLockStatus StateFileLock::Acquire(const std::filesystem::path& stateFile, std::chrono::milliseconds wait,
                                       Clock& clock, std::string& message) {
    Release();
    const std::filesystem::path lockFile = StateLockFile(stateFile);
    std::string reason;
    std::error_code error;
    if (lockFile.has_parent_path()) std::filesystem::create_directories(lockFile.parent_path(), error);
    const std::intptr_t handle = detail::OpenLockFile(lockFile, reason);
    if (handle == -1) {
        message = "cannot lock the simulated keyboard's state: " + PathText(lockFile) + ": " + reason;
        return StateLockStatus::Failed;
    }
    const Clock::TimePoint until = clock.Now() + wait;
    while (true) {
        switch (detail::TryLockFile(handle, reason)) {
        case detail::LockAttempt::Locked:
            lockFile_ = lockFile;
            handle_ = handle;
            return StateLockStatus::Locked;
        case detail::LockAttempt::Failed:
            detail::CloseLockFile(handle);
            message = "cannot lock the simulated keyboard's state: " + PathText(lockFile) + ": " + reason;
            return StateLockStatus::Failed;
        case detail::LockAttempt::Busy: break;
        }
        if (clock.Now() >= until) break;
        clock.SleepFor(RETRY_PERIOD);
    }
    detail::CloseLockFile(handle);
    message = "the simulated keyboard is in use by another program: " + PathText(stateFile);
    return StateLockStatus::InUse;
}

void StateFileLock::Release() {
    if (handle_ == -1) return;
    detail::CloseLockFile(handle_);
    handle_ = -1;
    lockFile_.clear();
}

bool StateFileLock::Holds(const std::filesystem::path& stateFile) const {
    return handle_ != -1 && lockFile_ == StateLockFile(stateFile);
}

}  // namespace korvel::sim
