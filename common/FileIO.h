#pragma once
// Whole-file reads with a size bound, and writes that never leave a
// half-written target: the bytes go to a temporary file in the same folder,
// which then replaces the target.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace korvel {

enum class ReadStatus {
    Ok,
    CannotOpen,  // missing, unreadable or a folder
    TooLarge,    // larger than the bound; nothing was read
    ShortRead,   // fewer bytes arrived than the size promised
};

struct ReadResult {
    ReadStatus status = ReadStatus::CannotOpen;
    std::vector<std::uint8_t> bytes;
    std::uintmax_t size = 0;  // the file's size as the system reported it
    std::error_code error;
};

ReadResult ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// "Save over": a symbolic link is followed and the file it points to is
// replaced; an existing target keeps its permission bits (and on Windows its
// attributes); a target that is read-only or that the user may not write is
// refused. The bytes go to a temporary file in the target's folder, which
// then replaces the target. Returns false (and the reason in `error`, often a
// FileWriteError) when the target could not be replaced; the previous
// target, if any, is then unchanged.
//
// The temporary file has a short name of its own, ".kv<8 hex>-<8 hex>.tmp"
// (the first part stands for the target's name), so any name the system
// allows can be written. A save killed halfway leaves its temporary file
// behind; the next save of the same target removes those older than a
// minute (younger ones may belong to a save still running).
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::error_code& error);

namespace detail {
struct Temporary;  // the platform's open temporary file and its target
struct TemporaryDeleter {
    void operator()(Temporary* temporary) const;  // closes it and removes what was not committed
};
}  // namespace detail

// WriteFileAtomically in steps, for a command that must know that all its
// outputs can be written before it does what cannot be undone, such as
// sending to a device or replacing the first of two files that belong
// together: Open checks the target and creates the temporary file; Write
// puts the bytes into it (where a full disk shows); Commit puts it in the
// target's place. A file not committed is removed when this ends, and the
// target stays as it was.
class PendingFile {
public:
    // False with the reason when the target cannot be written.
    bool Open(const std::filesystem::path& path, std::error_code& error);
    // False with the reason when the bytes could not be written and flushed; once only.
    bool Write(std::span<const std::uint8_t> bytes, std::error_code& error);
    // False with the reason when the written file could not replace the target; once only.
    bool Commit(std::error_code& error);
    // Write and Commit.
    bool Commit(std::span<const std::uint8_t> bytes, std::error_code& error);

private:
    std::unique_ptr<detail::Temporary, detail::TemporaryDeleter> temporary_;
    bool written_ = false;
};

// Removes what saves of the target killed halfway left behind (see
// WriteFileAtomically), for a target that a save removes or leaves alone.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// A test seam: while set, the writing of file contents fails with `error`
// once `afterBytes` bytes of a file are written, as on a full disk; the
// first `afterFiles` files written after it was set are written whole.
struct InjectedWriteFailure {
    std::uintmax_t afterBytes = 0;
    std::error_code error;
    int afterFiles = 0;
};
void InjectWriteFailure(const InjectedWriteFailure& failure);
void StopInjectingWriteFailures();

// A test seam: while set, `replaced` is called with the target each time a
// temporary file has taken a target's place (to kill the process there, or
// to change what the next step finds). Empty to stop.
void WatchReplacementsForTests(std::function<void(const std::filesystem::path&)> replaced);

}  // namespace korvel
