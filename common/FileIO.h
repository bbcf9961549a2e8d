#pragma once
// Whole-file reads with a size bound, and writes that never leave a
// half-written target: the bytes go to a temporary file in the same folder,
// which then replaces the target.
#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// WriteFileAtomically in two steps, for a command that must know that all
// its outputs can be written before it does what cannot be undone, such as
// sending to a device: Open checks the target and creates the temporary
// file; Commit writes the bytes and puts them in the target's place. A file
// not committed is removed when this ends, and the target stays as it was.
class PendingFile {
public:
    // False with the reason when the target cannot be written.
    bool Open(const std::filesystem::path& path, std::error_code& error);
    // False with the reason when the bytes could not replace the target; once only.
    bool Commit(std::span<const std::uint8_t> bytes, std::error_code& error);

private:
    std::unique_ptr<detail::Temporary, detail::TemporaryDeleter> temporary_;
};

// A test seam: while set, the writing of file contents fails with `error`
// once `afterBytes` bytes of a file are written, as on a full disk.
struct InjectedWriteFailure {
    std::uintmax_t afterBytes = 0;
    std::error_code error;
};
void InjectWriteFailure(const InjectedWriteFailure& failure);
void StopInjectingWriteFailures();

}  // namespace korvel
