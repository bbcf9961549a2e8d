#include "FileIO.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "FileWriteError.h"
#include "FileWriteParts.h"

namespace korvel {

ReadResult ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    ReadResult result;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // The type is checked before the file is opened, since opening a pipe could block. Until the
    // size is known, failures leave the status at its default, CannotOpen.
    if (status.type() != std::filesystem::file_type::regular) {
        if (std::filesystem::is_directory(status)) {
            result.error = make_error_code(FileWriteError::TargetIsFolder);
        } else if (std::filesystem::exists(status)) {
            result.error = make_error_code(FileWriteError::NotAFile);
        } else {
            result.error = error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
        }
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = std::make_error_code(std::errc::permission_denied);
        return result;
    }
    result.size = std::filesystem::file_size(path, error);
    if (error) {
        result.error = error;
        return result;
    }
    if (result.size > maxBytes) {
        result.status = ReadStatus::TooLarge;
        result.error = std::make_error_code(std::errc::file_too_large);
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(result.size));
    in.read(reinterpret_cast<char*>(result.bytes.data()), static_cast<std::streamsize>(result.bytes.size()));
    // Fewer bytes arrive when the file shrank after its size was taken; those that came are kept.
    // A file that grew is read only up to the earlier size.
    if (static_cast<std::uintmax_t>(in.gcount()) != result.size) {
        result.bytes.resize(static_cast<std::size_t>(in.gcount()));
        result.status = ReadStatus::ShortRead;
        result.error = std::make_error_code(std::errc::io_error);
        return result;
    }
    result.status = ReadStatus::Ok;
    return result;
}

namespace detail {

namespace {

constexpr std::string_view kTemporaryStart = ".kv";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kHexDigits = 8;
constexpr auto kStaleAfter = std::chrono::minutes(1);

// Fills the digits from the last one backwards, so leading zeros stay: 0x1F gives "0000001f".
// RemoveStaleTemporaries counts on this fixed width.
std::string Hex(std::uint32_t value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(kHexDigits, '0');
    for (std::size_t i = kHexDigits; i-- > 0; value >>= 4) text[i] = kHex[value & 0x0F];
    return text;
}

using NativeUnit = std::filesystem::path::value_type;
using NativeName = std::filesystem::path::string_type;

// FNV-1a of the target's name: the temporary names of one target begin alike.
// It reads the system's own units, which need not convert to UTF-8 (a name of
// bytes on Linux, a lone surrogate on Windows).
std::uint32_t NameHash(const std::filesystem::path& target) {
    std::uint32_t hash = 2166136261u;
    const std::filesystem::path name = target.filename();
    for (const NativeUnit unit : name.native()) {
        hash = (hash ^ static_cast<std::make_unsigned_t<NativeUnit>>(unit)) * 16777619u;
    }
    return hash;
}

// ".kv<hash of the target's name>-"
std::string TemporaryPrefix(const std::filesystem::path& target) {
    return std::string(kTemporaryStart) + Hex(NameHash(target)) + "-";
}

}  // namespace

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
    // Keeps names apart when two calls see the same clock value; the odd multiplier below maps
    // different counts to different values.
    static std::atomic<std::uint32_t> counter{0};
    const auto stamp = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Another process may draw the same value; the file is created only when
    // the name is free, and a taken one is drawn again.
    const std::uint32_t unique = static_cast<std::uint32_t>(stamp ^ (stamp >> 32)) ^ (counter++ * 2654435761u);
    return target.parent_path() / (TemporaryPrefix(target) + Hex(unique) + std::string(kTemporaryEnd));
}

namespace {

std::mutex injectionMutex;
std::optional<InjectedWriteFailure> injection;
int filesWrittenSinceInjection = 0;
std::function<void(const std::filesystem::path&)> replacementWatch;

}  // namespace

void CountFileWritten() {
    std::lock_guard lock(injectionMutex);
    ++filesWrittenSinceInjection;
}

std::error_code InjectedErrorAfter(std::uintmax_t written) {
    std::lock_guard lock(injectionMutex);
    if (injection && filesWrittenSinceInjection > injection->afterFiles && written >= injection->afterBytes) {
        return injection->error;
    }
    return {};
}

}  // namespace detail

void RemoveStaleTemporaries(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::string ascii = detail::TemporaryPrefix(target);
    const detail::NativeName prefix(ascii.begin(), ascii.end());
    const detail::NativeName suffix(detail::kTemporaryEnd.begin(), detail::kTemporaryEnd.end());
    const std::size_t nameLength = prefix.size() + detail::kHexDigits + suffix.size();
    const auto staleBefore = std::filesystem::file_time_type::clock::now() - detail::kStaleAfter;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const detail::NativeName name = it->path().filename().native();
        if (name.size() != nameLength || !name.starts_with(prefix) || !name.ends_with(suffix)) continue;
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || it->last_write_time(fileError) >= staleBefore || fileError) continue;
        std::filesystem::remove(it->path(), fileError);
    }
}

bool PendingFile::Open(const std::filesystem::path& path, std::error_code& error) {
    temporary_.reset();
    written_ = false;
    error.clear();
    if (path.empty()) {
        error = FileWriteError::NoName;
        return false;
    }
    temporary_ = detail::CreateTemporaryFor(path, error);
    return temporary_ != nullptr;
}

bool PendingFile::Write(std::span<const std::uint8_t> bytes, std::error_code& error) {
    error.clear();
    if (!temporary_ || written_) {
        error = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    detail::CountFileWritten();
    written_ = detail::WriteTemporary(*temporary_, bytes, error);
    if (!written_) temporary_.reset();
    return written_;
}

bool PendingFile::Commit(std::error_code& error) {
    error.clear();
    if (!temporary_ || !written_) {
        error = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    const std::filesystem::path target = detail::TargetOf(*temporary_);
    const bool committed = detail::ReplaceWithTemporary(*temporary_, error);
    temporary_.reset();
    if (committed) {
        std::function<void(const std::filesystem::path&)> watch;
        {
            std::lock_guard lock(detail::injectionMutex);
            watch = detail::replacementWatch;
        }
        if (watch) watch(target);
    }
    return committed;
}

bool PendingFile::Commit(std::span<const std::uint8_t> bytes, std::error_code& error) {
    return Write(bytes, error) && Commit(error);
}

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::error_code& error) {
    PendingFile file;
    return file.Open(path, error) && file.Commit(bytes, error);
}

void InjectWriteFailure(const InjectedWriteFailure& failure) {
    std::lock_guard lock(detail::injectionMutex);
    detail::injection = failure;
    detail::filesWrittenSinceInjection = 0;
}

void StopInjectingWriteFailures() {
    std::lock_guard lock(detail::injectionMutex);
    detail::injection.reset();
}

void WatchReplacementsForTests(std::function<void(const std::filesystem::path&)> replaced) {
    std::lock_guard lock(detail::injectionMutex);
    detail::replacementWatch = std::move(replaced);
}

}  // namespace korvel
